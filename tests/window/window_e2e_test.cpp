// velquorinth in a real window on an Xvfb server the test starts: keys from xdotool, screenshots
// with xwd, compared with the simulator's pictures of the same states.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/picture_compare.h"
#include "tests/window/x_close_request.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace window_test;

// A child process, killed and reaped on every path out of the test.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env_extra,
        const std::string& stdout_path = "", int inherit_fd = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string kv = *e;
      const auto name = kv.substr(0, kv.find('=') + 1);
      bool overridden = false;
      for (const auto& x : env_extra) overridden = overridden || x.rfind(name, 0) == 0;
      if (!overridden) env.push_back(kv);
    }
    env.insert(env.end(), env_extra.begin(), env_extra.end());
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (!stdout_path.empty()) posix_spawn_file_actions_addopen(&fa, 1, stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    (void)inherit_fd;  // left open across exec on purpose (no O_CLOEXEC)
    if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Child() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  void signal(int sig) const { kill(pid_, sig); }
  // The exit status (128 + signal when killed), or nothing when it runs past the time-out.
  std::optional<int> wait_for(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
      int st = 0;
      const pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      } else if (std::chrono::steady_clock::now() >= end) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(10ms);
      }
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool on_path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (access((fs::path(d) / tool).c_str(), X_OK) == 0) return true;
  return false;
}

class WindowEndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
      if (!on_path(tool)) missing_ = std::string(tool) + " is not installed";
    if (!missing_.empty()) return;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    xvfb_ = new Child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp"},
                      {}, "/dev/null", fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
      if (poll(&p, 1, 200) <= 0) continue;
      char buf[32];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb did not start";
    display_ = ":" + number.substr(0, number.find('\n'));
  }
  static void TearDownTestSuite() {
    if (xvfb_ != nullptr) {
      xvfb_->signal(SIGTERM);
      xvfb_->wait_for(5s);
      delete xvfb_;  // kills it if it is still there
      xvfb_ = nullptr;
    }
  }

  void SetUp() override {
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    ASSERT_FALSE(display_.empty());
    dir_ = fs::temp_directory_path() / ("velq-window-" + std::to_string(getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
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
    Child c(argv, {"DISPLAY=" + display_}, out.string());
    const auto st = c.wait_for(10s);
    EXPECT_TRUE(st.has_value() && *st == 0) << argv[0] << " " << argv[1] << " failed";
    return slurp(out);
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
    const std::string d = slurp(dir_ / (name + ".dump"));
    return pulse_cells(std::vector<std::uint8_t>(d.begin(), d.end()));
  }

  // Waits (at most 20 s) until the host has presented no frame for 300 ms: a picture at rest.
  bool wait_until_still() {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(100ms);
      std::istringstream in(slurp(dir_ / "trace"));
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
    std::istringstream in(slurp(dir_ / "trace"));
    for (std::string t, kind, value; in >> t >> kind >> value;)
      if (kind == "key") out.push_back(std::stoi(value, nullptr, 16));
    return out;
  }

  static inline Child* xvfb_ = nullptr;
  static inline std::string display_;
  static inline std::string missing_;
  fs::path dir_;
};

TEST_F(WindowEndToEnd, KeysDriveTheProgramAndTheWindowShowsWhatTheSimulatorShows) {
  // The simulator's pictures of the same states: the menu after Down x3, the picture behind that
  // entry after Enter and End, the menu again after Esc; a second Esc ends the run.
  {
    std::ofstream keys(dir_ / "keys");
    keys << "10 press down\n14 release down\n30 press down\n34 release down\n50 press down\n54 release down\n"
            "100 press enter\n104 release enter\n130 press end\n134 release end\n"
            "1100 press esc\n1104 release esc\n1400 press esc\n1404 release esc\n";
  }
  const auto d = [&](const std::string& n) { return (dir_ / n).string(); };
  Child sim({VELQ_SIM, "--keys", d("keys"), "--png", "90:" + d("menu.png"), "--dump", "90:" + d("menu.dump"),
             "--png", "1000:" + d("picture.png"), "--dump", "1000:" + d("picture.dump"), "--png",
             "1300:" + d("back.png"), "--dump", "1300:" + d("back.dump")},
            {"ASAN_OPTIONS=detect_leaks=0"}, d("sim.out"));
  ASSERT_EQ(sim.wait_for(60s), std::optional<int>(18));

  Child prog({VELQ_BINARY}, env(), d("stdout"));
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
  EXPECT_EQ(slurp(dir_ / "stdout"), "velquorinth 1997\n\n");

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
    Child prog({VELQ_BINARY}, env(), (dir_ / "stdout").string());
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
    EXPECT_EQ(slurp(dir_ / "stdout"), "velquorinth 1997\n\n");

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
