// velquorinth in a real terminal that speaks the kitty keyboard protocol, under Xvfb, with keys
// from xdotool: the flags are pushed and popped, taps (press and release at once) still reach
// the program, and the session ends with the terminal restored.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/terminal/session_script.h"

namespace {

using namespace std::chrono_literals;

// A child process killed and reaped when it goes out of scope.
class Process {
 public:
  // The child leads a process group of its own, so that the destructor's signals also reach the
  // processes it starts. A failed exec shows only as an early exit with 127.
  Process(const std::vector<std::string>& argv, const std::vector<std::string>& env, int displayfd_write = -1) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      // dup2 leaves the new descriptor open across exec, and 3 is the number that start_xvfb puts
      // on the server's command line.
      if (displayfd_write >= 0) ::dup2(displayfd_write, 3);
      for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Process() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    // Gives the group about 2 s to leave after SIGTERM (100 tries, 20 ms apart) before SIGKILL.
    // The return on success also means the child is reaped.
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(20ms);
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
};

// Xvfb on a free display number it picks itself; empty when it did not start.
std::string start_xvfb(std::unique_ptr<Process>& xvfb) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  xvfb = std::make_unique<Process>(
      std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
      std::vector<std::string>{}, fds[1]);
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 10 s limit is for each byte, not the whole number. As the parent's write end is closed, a
  // server that dies ends the loop through a read of 0.
  while (::poll(&p, 1, 10000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  ::close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

TEST(KittySession, KeyboardProtocolSessionThroughARealTerminal) {
  for (const char* tool : {"kitty", "Xvfb", "xdotool"}) {
    if (!velq_test::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  // Declared before script and kitty, so it is destroyed after them: kitty ends while its display
  // and the script's folder still exist.
  std::unique_ptr<Process> xvfb;
  const std::string display = start_xvfb(xvfb);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";

  velq_test::SessionScript script;
  const std::string dump = script.path("bytes");
  Process kitty({"kitty", "--config", "NONE", "--class", "velqtest", "--dump-bytes", dump, "-o",
                 "initial_window_width=100c", "-o", "initial_window_height=30c", "-o", "remember_window_size=no",
                 "sh", script.path("run.sh")},
                {"DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1", "KITTY_DISABLE_WAYLAND=1"});
  // The script's shell writes its pid and then execs the program, so this pid is the one
  // program_running() probes later.
  ASSERT_TRUE(script.wait_for("pid", 60s)) << "kitty did not start the session";
  const std::string x = "DISPLAY=" + display + " xdotool ";
  const std::string window = velq_test::command_output(x + "search --sync --class velqtest | head -1");
  ASSERT_FALSE(window.empty());
  velq_test::command_output(x + "windowfocus --sync " + window + " 2>/dev/null");
  std::this_thread::sleep_for(1500ms);

  // xdotool presses and releases the key at once; the pause lets the program act on one key before
  // the next arrives.
  auto key = [&](const char* name) {
    velq_test::command_output(x + "key " + name);
    std::this_thread::sleep_for(700ms);
  };
  key("Down");
  key("Return");
  key("Escape");
  EXPECT_TRUE(script.program_running()) << "Enter opened a picture, so the first Esc only closed it";
  key("Escape");

  // The script moves status into place after it has written out and after, so once it appears
  // those files can be compared.
  ASSERT_TRUE(script.wait_for("status", 20s)) << "the program did not end";
  EXPECT_EQ(script.read("status"), "18\n");
  EXPECT_EQ(script.read("out"), "velquorinth 1997\n\n");
  // Both files hold the output of stty -g, so equal text means the terminal's settings came back
  // as they were.
  EXPECT_EQ(script.read("before"), script.read("after"));
  const std::string bytes = script.read("bytes");
  const std::size_t push = bytes.find("\x1b[>11u");
  EXPECT_NE(push, std::string::npos) << "kitty answered the query, so the flags are pushed";
  // The search starts at the push, so a pop counts only when it follows one; with no push found it
  // fails as well.
  EXPECT_NE(bytes.find("\x1b[<u", push), std::string::npos) << "and popped at the end";
}

}  // namespace
