// velquorinth in a real window on an Xvfb server the test starts: keys from xdotool, screenshots
// with xwd, compared with the simulator's pictures of the same states.
#include <signal.h>
#include <time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/window/picture_compare.h"
#include "tests/host/window/x_close_request.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/path_lookup.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace window_test;
using testing_support::ChildOptions;
using testing_support::ChildProcess;
using testing_support::Stream;
using testing_support::read_file;

// Standard input from /dev/null, standard output to `stdout_path` (else the test's), the test's
// environment with `env` added.
ChildOptions options(const std::vector<std::string>& env, const std::string& stdout_path = "") {
  ChildOptions o;
  o.in = Stream::null();
  if (!stdout_path.empty()) o.out = Stream::file(stdout_path);
  o.env = env;
  return o;
}

class WindowEndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
      if (!testing_support::have_tool(tool)) missing_ = std::string(tool) + " is not installed";
    if (!missing_.empty()) return;
    xvfb_ = std::make_unique<testing_support::Xvfb>("1024x768x24", 15s);
    ASSERT_FALSE(xvfb_->display().empty()) << "Xvfb did not start: " << xvfb_->error();
    display_ = xvfb_->display();
  }
  static void TearDownTestSuite() { xvfb_.reset(); }  // SIGTERM, and killed after 5 s

  void SetUp() override {
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    ASSERT_FALSE(display_.empty());
    dir_ = testing_support::temp_dir(std::string("window-") +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }

  std::vector<std::string> env() const {
    // Leaks inside the X and SDL libraries are not the program's; the exit status must stay its own.
    return {"DISPLAY=" + display_, "VELQUORINTH_HOST=window", "VELQUORINTH_TRACE=" + (dir_ / "trace").string(),
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  // Runs a tool to its end within 10 s; its standard output.
  std::string tool(const std::vector<std::string>& argv) {
    const fs::path out = dir_ / "tool.out";
    ChildProcess c(argv, options({"DISPLAY=" + display_}, out.string()));
    const auto st = c.wait_for(10s);
    EXPECT_TRUE(st.has_value() && *st == 0) << argv[0] << " " << argv[1] << " failed";
    return read_file(out);
  }

  std::string find_window() {
    std::string id = tool({"xdotool", "search", "--sync", "--name", "velquorinth 1997"});
    id = id.substr(0, id.find('\n'));
    if (!id.empty()) tool({"xdotool", "windowfocus", "--sync", id});
    return id;
  }

  // Held long enough for the program to see it in one frame's read, short of the 8-frame repeat.
  void tap(const std::string& key) {
    tool({"xdotool", "keydown", key});
    std::this_thread::sleep_for(50ms);
    tool({"xdotool", "keyup", key});
    std::this_thread::sleep_for(250ms);
  }

  Picture screenshot(const std::string& window, const std::string& name) {
    const fs::path file = dir_ / (name + ".xwd");
    tool({"xwd", "-silent", "-id", window, "-out", file.string()});
    Picture p;
    std::string error;
    EXPECT_TRUE(read_xwd(file.string(), p, error)) << error;
    return p;
  }

  Picture png(const std::string& name) {
    Picture p;
    std::string error;
    EXPECT_TRUE(read_png((dir_ / (name + ".png")).string(), p, error)) << error;
    return p;
  }

  PulseMask mask(const std::string& name) {
    const std::string d = read_file(dir_ / (name + ".dump"));
    return pulse_cells(std::vector<std::uint8_t>(d.begin(), d.end()));
  }

  // Waits (at most 20 s) until the host has presented no frame for 300 ms: a picture at rest.
  bool wait_until_still() {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(100ms);
      std::istringstream in(read_file(dir_ / "trace"));
      double last = 0;
      for (std::string t, kind, value; in >> t >> kind >> value;)
        if (kind == "frame") last = std::stod(t);
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if (last > 0 && static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - last > 0.3) return true;
    }
    return false;
  }

  // The bytes the host handed the PC, from its trace.
  std::vector<int> traced_keys() {
    std::vector<int> out;
    std::istringstream in(read_file(dir_ / "trace"));
    for (std::string t, kind, value; in >> t >> kind >> value;)
      if (kind == "key") out.push_back(std::stoi(value, nullptr, 16));
    return out;
  }

  static inline std::unique_ptr<testing_support::Xvfb> xvfb_;
  static inline std::string display_;
  static inline std::string missing_;
  fs::path dir_;
};

TEST_F(WindowEndToEnd, KeysDriveTheProgramAndTheWindowShowsWhatTheSimulatorShows) {
  // The simulator's pictures of the same states: the menu after Down x3, the picture behind that
  // entry after Enter and End, the menu again after Esc; a second Esc ends the run.
  testing_support::write_file(
      dir_ / "keys",
      "10 press down\n14 release down\n30 press down\n34 release down\n50 press down\n54 release down\n"
      "100 press enter\n104 release enter\n130 press end\n134 release end\n"
      "1100 press esc\n1104 release esc\n1400 press esc\n1404 release esc\n");
  const auto d = [&](const std::string& n) { return (dir_ / n).string(); };
  ChildProcess sim({VELQ_SIM, "--keys", d("keys"), "--png", "90:" + d("menu.png"), "--dump",
                    "90:" + d("menu.dump"), "--png", "1000:" + d("picture.png"), "--dump",
                    "1000:" + d("picture.dump"), "--png", "1300:" + d("back.png"), "--dump", "1300:" + d("back.dump")},
                   options({"ASAN_OPTIONS=detect_leaks=0"}, d("sim.out")));
  ASSERT_EQ(sim.wait_for(60s), std::optional<int>(18));

  ChildProcess prog({VELQ_BINARY}, options(env(), d("stdout")));
  ASSERT_TRUE(prog.started());
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);

  for (int i = 0; i < 3; ++i) tap("Down");
  std::this_thread::sleep_for(300ms);
  const Picture menu = content_area(screenshot(win, "menu"));
  tap("Return");
  std::this_thread::sleep_for(300ms);
  tap("End");
  ASSERT_TRUE(wait_until_still()) << "the picture did not come to rest";
  const Picture picture = content_area(screenshot(win, "picture"));
  tap("Escape");
  std::this_thread::sleep_for(300ms);
  const Picture back = content_area(screenshot(win, "back"));
  tap("Escape");

  ASSERT_EQ(prog.wait_for(10s), std::optional<int>(18));
  EXPECT_EQ(read_file(dir_ / "stdout"), "velquorinth 1997\n\n");

  const Picture ref_menu = png("menu"), ref_picture = png("picture"), ref_back = png("back");
  const struct {
    const char* state;
    const Picture& shown;
    const Picture& reference;
    PulseMask pulse;
  } states[] = {{"menu", menu, ref_menu, mask("menu")},
                {"picture", picture, ref_picture, mask("picture")},
                {"back on the menu", back, ref_back, mask("back")}};
  for (const auto& s : states) {
    SCOPED_TRACE(s.state);
    ASSERT_GT(s.shown.w, 0);
    const Verdict v = compare(s.shown, s.reference, s.pulse);
    EXPECT_EQ(v.bad_blocks, 0) << "first at " << v.where << ", worst difference " << v.worst;
  }
  // Where the simulator's two states look different, the window's picture must tell them apart.
  if (compare(ref_menu, ref_picture, {}).bad_blocks > 0) {
    EXPECT_GT(compare(picture, ref_menu, mask("menu")).bad_blocks, 0);
  }
}

TEST_F(WindowEndToEnd, EndingFromOutsideGoesThroughTheProgramsOwnShutDown) {
  for (const std::string how : {"SIGTERM", "SIGINT", "SIGHUP", "close"}) {
    SCOPED_TRACE(how);
    ChildProcess prog({VELQ_BINARY}, options(env(), (dir_ / "stdout").string()));
    const std::string win = find_window();
    ASSERT_FALSE(win.empty());
    std::this_thread::sleep_for(300ms);
    tap("Return");  // into a picture: two Esc presses are needed to end
    // The fullscreen toggles never reach the program.
    tap("F11");
    tap("F11");
    tool({"xdotool", "keydown", "alt", "keydown", "Return"});
    std::this_thread::sleep_for(50ms);
    tool({"xdotool", "keyup", "Return", "keyup", "alt"});
    std::this_thread::sleep_for(200ms);
    tool({"xdotool", "keydown", "Down"});  // held while the end comes: released first
    std::this_thread::sleep_for(100ms);
    if (how == "close") {
      std::string error;
      ASSERT_TRUE(request_close(display_, win, error)) << error;
    } else {
      prog.signal(how == "SIGTERM" ? SIGTERM : how == "SIGINT" ? SIGINT : SIGHUP);
    }
    const auto status = prog.wait_for(10s);
    tool({"xdotool", "keyup", "Down"});
    ASSERT_EQ(status, std::optional<int>(18));
    EXPECT_EQ(read_file(dir_ / "stdout"), "velquorinth 1997\n\n");

    const std::vector<int> keys = traced_keys();
    auto count = [&](int b) { return std::count(keys.begin(), keys.end(), b); };
    EXPECT_EQ(count(0x1C), 1);  // the one Enter; not the one pressed with Alt
    EXPECT_EQ(count(0x57) + count(0xD7), 0);  // F11
    EXPECT_GE(count(0x38), 1);  // Alt itself is a key of the PC
    EXPECT_EQ(count(0xD0), 1);  // Down let go by the host before the Esc presses
    EXPECT_GE(count(0x01), 2);
    const auto down_up = std::find(keys.begin(), keys.end(), 0xD0);
    const auto first_esc = std::find(keys.begin(), keys.end(), 0x01);
    EXPECT_LT(down_up, first_esc);
  }
}

}  // namespace
