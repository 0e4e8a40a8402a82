// velquorinth in a real window on an Xvfb server the test starts: keys from xdotool, screenshots
// with xwd, compared with the simulator's pictures of the same states.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/window/exact_compare.h"
#include "tests/host/window/picture_compare.h"
#include "tests/host/window/x_close_request.h"
#include "tests/host/window/x_cursor.h"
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
using testing_support::read_file;
using testing_support::Stream;

// Standard input from /dev/null, standard output to `stdout_path` (else the test's), the test's
// environment with `env` added.
ChildOptions options(const std::vector<std::string>& env, const std::string& stdout_path = "") {
  ChildOptions o;
  o.in = Stream::null();
  if (!stdout_path.empty()) o.out = Stream::file(stdout_path);
  o.env = env;
  return o;
}

// Context switches of every thread of a process so far: each time one of them slept or was put off.
long context_switches(pid_t pid) {
  long total = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(task.path() / "status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

double monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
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
    // Under a leak checker, the system libraries' own leaks are suppressed by the suite's
    // LSAN_OPTIONS (test.sh), so the exit status stays the program's.
    std::vector<std::string> e = {"DISPLAY=" + display_, "VELQUORINTH_HOST=window",
                                  "VELQUORINTH_TRACE=" + (dir_ / "trace").string()};
    // The display the window draws with (ctest runs the suite once for each).
    e.push_back("VELQUORINTH_DRAW=" + drawing());
    if (drawing() == "gpu") {
      e.push_back("LIBGL_ALWAYS_SOFTWARE=1");
      // Mesa's software GL unloads its driver at exit, so under a leak checker what the driver
      // keeps shows up in an unknown module that no suppression can name. These runs check no
      // leaks; the same program code runs leak-checked on the other two displays.
      e.push_back("ASAN_OPTIONS=detect_leaks=0");
    }
    return e;
  }

  static std::string drawing() {
    const char* d = std::getenv("VELQ_TEST_DRAW");
    return d != nullptr && *d != '\0' ? d : "x-image";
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
      double last = 0;
      for (const TraceLine& l : trace())
        if (l.kind == "frame") last = l.time;
      if (last > 0 && monotonic_now() - last > 0.3) return true;
    }
    return false;
  }

  struct TraceLine {
    double time;
    std::string kind, value;
    std::string area;  // for a frame: the part of the picture it changed
  };
  // The host's trace: "TIME key HH", "TIME frame N AREA", "TIME pace ...".
  std::vector<TraceLine> trace() {
    std::vector<TraceLine> out;
    std::istringstream in(read_file(dir_ / "trace"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      TraceLine t{};
      if (!(l >> t.time >> t.kind >> t.value)) continue;
      l >> t.area;
      out.push_back(t);
    }
    return out;
  }

  // The bytes the host handed the PC after monotonic time `after`, from its trace.
  std::vector<int> traced_keys(double after = 0) {
    std::vector<int> out;
    for (const TraceLine& l : trace())
      if (l.kind == "key" && l.time > after) out.push_back(std::stoi(l.value, nullptr, 16));
    return out;
  }

  // When the trace shows the frame `number` (or a later one); 0 when not within 20 s.
  double frame_time(std::uint64_t number) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      for (const TraceLine& l : trace())
        if (l.kind == "frame" && std::stoull(l.value) >= number) return l.time;
      std::this_thread::sleep_for(5ms);
    }
    return 0;
  }

  // Runs the simulator on `script`, writing a PNG and a dump of each frame in `frames` as
  // NAME.png and NAME.dump.
  void simulate(const std::string& script, const std::vector<std::pair<int, std::string>>& frames) {
    testing_support::write_file(dir_ / "sim.keys", script);
    std::vector<std::string> argv = {VELQ_SIM, "--keys", (dir_ / "sim.keys").string(), "--frames", "3000"};
    for (const auto& [f, name] : frames) {
      argv.insert(argv.end(), {"--png", std::to_string(f) + ":" + (dir_ / (name + ".png")).string(), "--dump",
                               std::to_string(f) + ":" + (dir_ / (name + ".dump")).string()});
    }
    ChildProcess sim(argv, options({}, (dir_ / "sim.out").string()));
    const auto st = sim.wait_for(60s);
    ASSERT_TRUE(st.has_value() && (*st == 18 || *st == 124)) << "the simulator failed";
  }

  // The window shows what the simulator's NAME.png shows: block for block, the pulse left out,
  // and (where the window's own scaler draws) pixel for pixel as that scaler draws it at the
  // window's size, so that a pixel left stale by an update that falls short shows.
  void expect_shows(const std::string& win, const std::string& name, const std::string& shot) {
    SCOPED_TRACE(shot + " vs " + name);
    expect_same(content_area(screenshot(win, shot)), png(name), mask(name));
  }
  static void expect_same(const Picture& shown, const Picture& reference, const PulseMask& pulse) {
    ASSERT_GT(shown.w, 0);
    const Verdict v = compare(shown, reference, pulse);
    EXPECT_EQ(v.bad_blocks, 0) << "first at " << v.where << ", worst difference " << v.worst;
    // The GPU's own filtering scales the texture there; the other displays use our scaler.
    if (drawing() == "gpu") return;
    const ExactVerdict exact = compare_exactly(shown, reference, pulse);
    EXPECT_EQ(exact.differing, 0) << exact.first;
  }

  // A tap on another display than the suite's.
  void tap_on(const std::string& display, const std::string& key) {
    ChildProcess down({"xdotool", "keydown", key}, options({"DISPLAY=" + display}, "/dev/null"));
    down.wait_for(10s);
    std::this_thread::sleep_for(50ms);
    ChildProcess up({"xdotool", "keyup", key}, options({"DISPLAY=" + display}, "/dev/null"));
    up.wait_for(10s);
  }

  static constexpr double pc_frame = 449.0 * 900.0 / 28.322e6;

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
  ChildProcess sim(
      {VELQ_SIM, "--keys", d("keys"), "--png", "90:" + d("menu.png"), "--dump", "90:" + d("menu.dump"),
       "--png", "1000:" + d("picture.png"), "--dump", "1000:" + d("picture.dump"), "--png",
       "1300:" + d("back.png"), "--dump", "1300:" + d("back.dump")},
      options({}, d("sim.out")));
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

  // End on the tutorial (130 rows) scrolls 105 rows, half a row a frame: 210 frames, each a new
  // picture on the whole screen, and the window draws every one of them where it draws frames
  // as they come.
  const std::vector<TraceLine> lines = trace();
  const auto end_key = std::find_if(lines.begin(), lines.end(),
                                    [](const TraceLine& l) { return l.kind == "key" && l.value == "4f"; });
  ASSERT_NE(end_key, lines.end()) << "End never reached the program";
  int scroll_frames = 0, whole = 0;
  for (auto l = end_key; l != lines.end() && !(l->kind == "key" && l->value == "01"); ++l) {
    if (l->kind != "frame") continue;
    ++scroll_frames;
    whole += l->area == "720x400+0+0" ? 1 : 0;
  }
  // The GPU display's presenting thread shows the newest frame at each refresh of the display,
  // by design; the others draw each frame as it is completed.
  if (drawing() != "gpu") {
    EXPECT_EQ(scroll_frames, 210) << "frames drawn between End and the picture at rest";
    EXPECT_EQ(whole, scroll_frames) << "a scroll step changes the whole screen";
  }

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
    expect_same(s.shown, s.reference, s.pulse);
  }
  // Where the simulator's two states look different, the window's picture must tell them apart.
  if (compare(ref_menu, ref_picture, {}).bad_blocks > 0) {
    EXPECT_GT(compare(picture, ref_menu, mask("menu")).bad_blocks, 0);
  }
}

TEST_F(WindowEndToEnd, TheWindowDrawsWithTheDisplayItIsGiven) {
  ChildProcess prog({VELQ_BINARY}, options(env(), (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  ASSERT_GT(frame_time(1), 0);
  std::vector<std::string> draws;
  for (const TraceLine& l : trace())
    if (l.kind == "draw") draws.push_back(l.value);
  EXPECT_EQ(draws, std::vector<std::string>{drawing()});
  tap("Escape");
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
}

// Signals, closing the window and Ctrl+C, as --help promises.
TEST_F(WindowEndToEnd, EndingFromOutsideGoesThroughTheProgramsOwnShutDown) {
  for (const std::string how : {"SIGTERM", "SIGINT", "SIGHUP", "close", "Ctrl+C"}) {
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
    } else if (how == "Ctrl+C") {
      tool({"xdotool", "key", "ctrl+c"});
    } else {
      prog.signal(how == "SIGTERM" ? SIGTERM : how == "SIGINT" ? SIGINT : SIGHUP);
    }
    const auto status = prog.wait_for(10s);
    tool({"xdotool", "keyup", "Down"});
    ASSERT_EQ(status, std::optional<int>(18));
    EXPECT_EQ(read_file(dir_ / "stdout"), "velquorinth 1997\n\n");

    const std::vector<int> keys = traced_keys();
    auto count = [&](int b) { return std::count(keys.begin(), keys.end(), b); };
    EXPECT_EQ(count(0x1C), 1);                // the one Enter; not the one pressed with Alt
    EXPECT_EQ(count(0x57) + count(0xD7), 0);  // F11
    EXPECT_GE(count(0x38), 1);                // Alt itself is a key of the PC
    EXPECT_EQ(count(0xD0), 1);                // Down let go by the host before the Esc presses
    EXPECT_GE(count(0x01), 2);
    EXPECT_EQ(count(0x2E) + count(0xAE), 0);  // the C of Ctrl+C
    const auto down_up = std::find(keys.begin(), keys.end(), 0xD0);
    const auto first_esc = std::find(keys.begin(), keys.end(), 0x01);
    EXPECT_LT(down_up, first_esc);
  }
}

// Down moves the highlight 0 -> 1 -> 3 -> 2 -> 4 (the menu's own order).
const char* const ONE_DOWN = "10 press down\n14 release down\n";
const char* const TWO_DOWNS = "10 press down\n14 release down\n30 press down\n34 release down\n";

TEST_F(WindowEndToEnd, QuickTapsReachTheProgram) {
  // xdotool key sends press and release at once, as remote desktops and key remappers do.
  simulate(ONE_DOWN, {{60, "one"}});
  simulate(TWO_DOWNS, {{80, "two"}});
  ChildProcess prog({VELQ_BINARY}, options(env(), (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);
  tool({"xdotool", "key", "Down"});
  std::this_thread::sleep_for(300ms);
  expect_shows(win, "one", "after-one-tap");
  // Taps closer together than the hold are one hold: the highlight moves on once.
  tool({"xdotool", "key", "--delay", "1", "Down", "Down", "Down"});
  std::this_thread::sleep_for(400ms);
  expect_shows(win, "two", "after-three-quick-taps");
  tool({"xdotool", "key", "Escape"});  // on the menu: the end
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
  EXPECT_EQ(read_file(dir_ / "stdout"), "velquorinth 1997\n\n");
}

TEST_F(WindowEndToEnd, ThePictureStaysRightThroughPartialUpdatesResizeExposeAndFullscreen) {
  simulate(ONE_DOWN, {{60, "one"}});
  ChildProcess prog({VELQ_BINARY}, options(env(), (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);
  tap("Down");
  std::this_thread::sleep_for(500ms);  // dozens of frames, each sending only the pulse's cells
  expect_shows(win, "one", "partial");
  // Only changed rectangles after the first frame: the pulse's cells, the highlight's rows.
  int whole = 0, parts = 0;
  for (const TraceLine& l : trace())
    if (l.kind == "frame") (l.value == "1" ? whole : parts) += 1;
  EXPECT_GT(parts, 20);
  EXPECT_EQ(whole, 1);

  tool({"xdotool", "windowsize", "--sync", win, "900", "500"});
  std::this_thread::sleep_for(400ms);
  expect_shows(win, "one", "resized");
  std::string error;
  ASSERT_TRUE(cover_and_uncover(display_, error)) << error;
  std::this_thread::sleep_for(400ms);
  expect_shows(win, "one", "exposed");
  // Xvfb has no window manager to make the window fullscreen: SDL then takes the window for the
  // screen's size while the X window keeps its own. The X image asks the server for the size and
  // stays right; SDL's surface and renderer draw for the size SDL believes, so for them
  // fullscreen is checked only where a window manager does it.
  if (drawing() == "x-image") {
    tap("F11");
    std::this_thread::sleep_for(600ms);
    expect_shows(win, "one", "fullscreen");
    tap("F11");
    std::this_thread::sleep_for(600ms);
    expect_shows(win, "one", "windowed-again");
  }
  tap("Escape");
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
}

// A picture at rest sleeps, X server and all: one that fits the screen waits for a key with
// nothing that can change; a tall one polls the retrace and the keys every frame, so the PC
// lets the host sleep while its frames repeat, waking once every bound at most. A key ends the
// sleep at once either way.
TEST_F(WindowEndToEnd, AStillPictureSleepsUntilAKeyAndTheKeyWakesItAtOnce) {
  const struct {
    const char* picture;
    int downs;        // from the first entry
    long most_wakes;  // of the host and the X server in two seconds
  } cases[] = {{"the first art entry, which fits the screen", 4, 0},
               {"the Editorial, taller than the screen", 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    ChildProcess prog({VELQ_BINARY}, options(env(), (dir_ / "stdout").string()));
    const std::string win = find_window();
    ASSERT_FALSE(win.empty());
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < c.downs; ++i) tap("Down");
    tap("Return");
    ASSERT_TRUE(wait_until_still());
    // The cursor hides 2 s after the window last saw the pointer move (at its start at the
    // latest): that is done before the count begins.
    std::this_thread::sleep_for(2300ms);
    const long before = context_switches(prog.pid()), server_before = context_switches(xvfb_->pid());
    std::this_thread::sleep_for(2s);
    const long host_wakes = context_switches(prog.pid()) - before;
    const long server_wakes = context_switches(xvfb_->pid()) - server_before;
    EXPECT_LE(host_wakes + server_wakes, c.most_wakes)
        << "wake-ups while nothing could change: host " << host_wakes << ", X server " << server_wakes;
    const double sent = monotonic_now();
    tool({"xdotool", "key", "Escape"});
    double got = 0;
    for (const TraceLine& l : trace())
      if (l.kind == "key" && l.value == "01" && l.time > sent) got = l.time;
    ASSERT_GT(got, 0) << "the key never reached the program";
    EXPECT_LT(got - sent, 0.25) << "the key waited for a timer";
    std::this_thread::sleep_for(300ms);
    tap("Escape");
    EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
  }
}

TEST_F(WindowEndToEnd, TheXServerGoingAwayEndsThePackThroughItsOwnShutDown) {
  testing_support::Xvfb server("1024x768x24", 15s);
  const std::string display = server.display();
  ASSERT_FALSE(display.empty()) << server.error();
  std::vector<std::string> e = env();
  e[0] = "DISPLAY=" + display;
  ChildOptions o = options(e, (dir_ / "stdout").string());
  o.err = Stream::file((dir_ / "stderr").string());
  ChildProcess prog({VELQ_BINARY}, o);
  ChildProcess search({"xdotool", "search", "--sync", "--name", "velquorinth 1997"},
                      options({"DISPLAY=" + display}, "/dev/null"));
  ASSERT_EQ(search.wait_for(10s), std::optional<int>(0));
  tap_on(display, "Return");  // into a picture: the shut-down needs two Esc presses
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(server.kill());
  const auto status = prog.wait_for(15s);
  ASSERT_TRUE(status.has_value()) << "still running after its display went away";
  EXPECT_EQ(*status, 1);
  EXPECT_EQ(read_file(dir_ / "stdout"), "velquorinth 1997\n\n");
  EXPECT_NE(read_file(dir_ / "stderr").find("the connection to display " + display + " was lost"),
            std::string::npos)
      << read_file(dir_ / "stderr");
}

TEST_F(WindowEndToEnd, ATraceThatCannotBeWrittenIsSaidOnceAndThePackGoesOn) {
  std::vector<std::string> e = env();
  e[2] = "VELQUORINTH_TRACE=/dev/full";
  ChildOptions o = options(e, (dir_ / "stdout").string());
  o.err = Stream::file((dir_ / "stderr").string());
  ChildProcess prog({VELQ_BINARY}, o);
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);
  tap("Down");
  tap("Escape");
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
  EXPECT_EQ(read_file(dir_ / "stdout"), "velquorinth 1997\n\n");
  EXPECT_EQ(read_file(dir_ / "stderr"),
            "velquorinth: VELQUORINTH_TRACE: cannot write '/dev/full': No space left on device; the trace "
            "stops here\n");
}

TEST_F(WindowEndToEnd, EscWithStandardOutputClosedEndsWithTheFarewellsFailure) {
  ChildProcess prog({"sh", "-c", "exec \"$0\" >&-", VELQ_BINARY}, options(env()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);
  tap("Escape");
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(255));
}

TEST_F(WindowEndToEnd, ShowModePlaysTheScriptUntilTheUserTakesOver) {
  // Down, Enter (a picture), Esc (the menu again); a round lasts 261 frames, then again.
  const std::string script =
      "10 press down\n14 release down\n60 press enter\n64 release enter\n200 press esc\n204 release esc\n"
      "260 release esc\n";
  simulate(script, {{40, "menu"}, {150, "picture"}, {240, "back"}});
  simulate(TWO_DOWNS, {{80, "second"}});
  testing_support::write_file(dir_ / "show", script);
  ChildProcess prog({VELQ_BINARY, "--play", (dir_ / "show").string()},
                    options(env(), (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  const double start = frame_time(1) - pc_frame;  // frame 0 is not shown
  ASSERT_GT(start, 0);
  const auto at_frame = [&](int f) {
    const double t = start + f * pc_frame;
    while (monotonic_now() < t) std::this_thread::sleep_for(2ms);
  };
  at_frame(40);
  expect_shows(win, "menu", "show-menu");
  EXPECT_NE(tool({"xdotool", "getwindowname", win}).find("Show \xC2\xB7 any key takes over"),
            std::string::npos)
      << "the title says a show plays";
  at_frame(150);
  expect_shows(win, "picture", "show-picture");
  at_frame(240);
  expect_shows(win, "back", "show-back");
  // The second round starts the program afresh at 261: the menu as the first round showed it,
  // one Down from the top, not from where the first round left the highlight.
  at_frame(261 + 40);
  expect_shows(win, "menu", "show-second-round-menu");
  at_frame(261 + 120);
  const double user = monotonic_now();
  tool({"xdotool", "key", "Escape"});  // the user's key: the show ends, the Esc closes the picture
  at_frame(261 + 300);                 // past the round's own Esc and the next round's Down
  const std::vector<int> after = traced_keys(user);
  EXPECT_EQ(after, (std::vector<int>{0x01, 0x81})) << "the script went on after the user's key";
  expect_shows(win, "menu", "after-the-show");  // the second round's own Down, from the top
  EXPECT_EQ(tool({"xdotool", "getwindowname", win}).find("Show"), std::string::npos) << "the show is over";
  tool({"xdotool", "key", "Escape"});
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
}

// Show mode, stopped (SIGSTOP) across the script's Enter and continued 1.5 s later: the show
// takes up where it was. Enter's press and release reach the program frames apart, after the
// stop, and the script's Esc, meant for the picture, closes it rather than ending the pack.
TEST_F(WindowEndToEnd, ShowModeAfterAStopTakesUpWhereItWas) {
  testing_support::write_file(
      dir_ / "show", "70 press enter\n74 release enter\n200 press esc\n204 release esc\n400 release esc\n");
  ChildProcess prog({VELQ_BINARY, "--play", (dir_ / "show").string()},
                    options(env(), (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  const double start = frame_time(1) - pc_frame;
  ASSERT_GT(start, 0);
  while (monotonic_now() < start + 0.4) std::this_thread::sleep_for(2ms);
  prog.signal(SIGSTOP);
  std::this_thread::sleep_for(1500ms);
  const double continued = monotonic_now();
  prog.signal(SIGCONT);
  std::this_thread::sleep_for(2500ms);  // past the Esc's time in the show before the stop
  EXPECT_FALSE(prog.wait_for(0ms).has_value()) << "the show ended the pack";
  const auto at = [&](int byte) {
    for (const TraceLine& l : trace())
      if (l.kind == "key" && l.time > continued && std::stoi(l.value, nullptr, 16) == byte) return l.time;
    return 0.0;
  };
  ASSERT_GT(at(0x1C), 0) << "no Enter after the stop";
  EXPECT_GE(at(0x9C) - at(0x1C), 3 * pc_frame) << "Enter's press and release came together";
  EXPECT_NEAR(at(0x01) - at(0x1C), 130 * pc_frame, 0.1) << "the Esc keeps its place after the Enter";
  prog.signal(SIGTERM);
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
  EXPECT_EQ(read_file(dir_ / "stdout"), "velquorinth 1997\n\n");
}

}  // namespace

namespace {

TEST_F(WindowEndToEnd, ScreenshotsAndRecordingsGoToThePicturesFolderAndTheProgramSeesNoF5) {
  simulate(ONE_DOWN, {{60, "one"}});
  const fs::path home = dir_ / "home", pictures = home / "Pictures";
  fs::create_directories(pictures);
  std::vector<std::string> e = env();
  e.push_back("HOME=" + home.string());
  e.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  ChildProcess prog({VELQ_BINARY}, options(e, (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);
  tap("Down");
  const auto files = [&](const std::string& ext) {
    std::vector<fs::path> out;
    for (const auto& f : fs::directory_iterator(pictures))
      if (f.path().extension() == ext && f.path().filename().string().rfind("velquorinth-", 0) == 0)
        out.push_back(f.path());
    return out;
  };
  tool({"xdotool", "key", "ctrl+F5"});
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(files(".png").size(), 1u);
  const fs::path shot = files(".png")[0];
  EXPECT_NE(tool({"xdotool", "getwindowname", win}).find("Screenshot saved: " + shot.string()),
            std::string::npos);
  Picture saved;
  std::string error;
  ASSERT_TRUE(read_png(shot.string(), saved, error)) << error;
  EXPECT_EQ(saved.w, 1440) << "4:3 by its pixels";
  EXPECT_EQ(saved.h, 1080);
  const Verdict v = compare(saved, png("one"), mask("one"));
  EXPECT_EQ(v.bad_blocks, 0) << "the screenshot is not the frame on screen: first at " << v.where;

  tool({"xdotool", "key", "ctrl+shift+F5"});
  std::this_thread::sleep_for(800ms);
  EXPECT_NE(tool({"xdotool", "getwindowname", win}).find("\xE2\x97\x8F REC 0:00"), std::string::npos)
      << "the recording's marker stands in the title";
  std::this_thread::sleep_for(1000ms);
  EXPECT_NE(tool({"xdotool", "getwindowname", win}).find("\xE2\x97\x8F REC 0:01"), std::string::npos)
      << "with its running time";
  tool({"xdotool", "key", "ctrl+shift+F5"});
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(files(".apng").size(), 1u);
  EXPECT_GT(fs::file_size(files(".apng")[0]), 1000u);
  EXPECT_NE(tool({"xdotool", "getwindowname", win}).find("Recording saved: "), std::string::npos);

  tap("Escape");
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
  const std::vector<int> keys = traced_keys();
  EXPECT_EQ(std::count(keys.begin(), keys.end(), 0x3F) + std::count(keys.begin(), keys.end(), 0xBF), 0)
      << "F5 reached the program";
}

TEST_F(WindowEndToEnd, TheMouseIsTheProgramsKeysWheelClicksAndTheRightButton) {
  // The same key presses in the simulator: Down (a wheel notch), Enter (a click on the
  // highlighted Results), Esc (the right button).
  simulate(
      "10 press down\n14 release down\n100 press enter\n104 release enter\n"
      "300 press esc\n304 release esc\n",
      {{60, "results"}, {200, "open"}, {400, "back"}});
  ChildProcess prog({VELQ_BINARY}, options(env(), (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);
  // Where a text cell of the picture is in the window (4:3, centred).
  std::istringstream size(tool({"xdotool", "getwindowgeometry", "--shell", win}));
  int w = 0, h = 0;
  for (std::string line; std::getline(size, line);) {
    if (line.rfind("WIDTH=", 0) == 0) w = std::stoi(line.substr(6));
    if (line.rfind("HEIGHT=", 0) == 0) h = std::stoi(line.substr(7));
  }
  ASSERT_GT(w, 0);
  const int pw = std::min(w, h * 4 / 3), ph = pw * 3 / 4;
  const auto click_cell = [&](int row, int col, const char* button) {
    const int x = (w - pw) / 2 + (2 * col + 1) * pw / 160, y = (h - ph) / 2 + (2 * row + 1) * ph / 50;
    tool({"xdotool", "mousemove", "--window", win, std::to_string(x), std::to_string(y), "click", button});
    std::this_thread::sleep_for(300ms);
  };
  const auto enters = [&] {
    const std::vector<int> keys = traced_keys();
    return std::count(keys.begin(), keys.end(), 0x1C);
  };
  click_cell(13, 5, "1");  // "Results", not highlighted: nothing
  EXPECT_EQ(enters(), 0);
  tool({"xdotool", "click", "5"});  // a notch towards the user: Down
  std::this_thread::sleep_for(300ms);
  expect_shows(win, "results", "after-a-notch");
  click_cell(13, 5, "1");  // now highlighted: Enter
  EXPECT_EQ(enters(), 1);
  expect_shows(win, "open", "after-the-click");
  click_cell(5, 40, "3");  // the right button: Esc
  expect_shows(win, "back", "after-the-right-button");
  tool({"xdotool", "key", "Escape"});
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
  // Every key the mouse sent was a tap: each make code has its break code.
  const std::vector<int> keys = traced_keys();
  for (const int make : {0x50, 0x1C, 0x01})
    EXPECT_EQ(std::count(keys.begin(), keys.end(), make), std::count(keys.begin(), keys.end(), make | 0x80))
        << make;
}

TEST_F(WindowEndToEnd, TheCursorHidesAtRestAndAtOnceInFullScreen) {
  ChildProcess prog({VELQ_BINARY}, options(env(), (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);
  std::string error;
  const auto visible = [&] {
    const auto v = cursor_visible(display_, error);
    EXPECT_TRUE(v.has_value()) << error;
    return v.value_or(false);
  };
  tool({"xdotool", "mousemove", "--window", win, "100", "100"});
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(visible()) << "shown while it moves";
  std::this_thread::sleep_for(2500ms);
  EXPECT_FALSE(visible()) << "hidden 2 s after the last move";
  tool({"xdotool", "mousemove", "--window", win, "120", "110"});
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(visible()) << "a move shows it again";
  tap("F11");  // full screen: hidden at once
  EXPECT_FALSE(visible());
  tap("F11");
  tap("Escape");
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
}

TEST_F(WindowEndToEnd, TheTitleNamesThePictureShown) {
  ChildProcess prog({VELQ_BINARY}, options(env(), (dir_ / "stdout").string()));
  const std::string win = find_window();
  ASSERT_FALSE(win.empty());
  std::this_thread::sleep_for(300ms);
  const auto title = [&] {
    std::string t = tool({"xdotool", "getwindowname", win});
    return t.substr(0, t.find('\n'));
  };
  const std::string hint = "velquorinth 1997 \xC2\xB7 Pfeile w\xC3\xA4hlen";
  EXPECT_EQ(title().rfind(hint, 0), 0u) << "the menu: the keys alone, " << title();
  for (int i = 0; i < 4; ++i) tap("Down");  // Editorial, Results, Hall of Fame, Tutorial, Dampflok
  tap("Return");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(title().rfind("Dampflok / Kohlenklau \xC2\xB7 " + hint, 0), 0u) << title();
  tap("Escape");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(title().rfind(hint, 0), 0u) << "the menu again: " << title();
  tap("Escape");
  EXPECT_EQ(prog.wait_for(10s), std::optional<int>(18));
}

}  // namespace
