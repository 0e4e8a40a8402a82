// A display that is named but cannot be used, or a window module that cannot be loaded, on a
// terminal: velquorinth says why in one line, then shows the pack on the terminal (in tmux here).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/path_lookup.h"
#include "tests/support/run.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs a tmux server of its own: -L gives it a socket named after the process id, and /dev/null as
// the configuration keeps the user's settings out. The destructor kills the server, so the next
// object in this process can use the same socket and session name again.
class Tmux {
 public:
  Tmux() : socket_("velq-fallback-" + std::to_string(::getpid())) {}
  ~Tmux() {
    run("kill-server");
    // The server leaves its socket behind.
    const char* tmp = std::getenv("TMUX_TMPDIR");
    // With ec a socket that cannot be removed is ignored; the throwing overload could end the
    // process from inside a destructor.
    std::error_code ec;
    fs::remove(fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
                   ("tmux-" + std::to_string(::getuid())) / socket_,
               ec);
  }
  std::string run(const std::string& args) {
    return testing_support::command_output("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }

 private:
  std::string socket_;
};

std::string last_line(const std::string& text) {
  // The search starts at the second to last character, so a closing newline does not count as the
  // break: in "a\nb\n" it starts at 2, finds 1 and returns "b\n". Text without any newline comes
  // back whole.
  const std::size_t at = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
  return at == std::string::npos ? text : text.substr(at + 1);
}

TEST(TerminalFallback, ANamedDisplayOrModuleThatFailsIsSaidThenThePackIsOnTheTerminal) {
  if (!testing_support::have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  const std::string dir = testing_support::temp_dir();
  // A copy of velquorinth whose window module beside it is cut short.
  const std::string lonely = dir + "/lonely";
  fs::create_directories(lonely);
  fs::copy_file(VELQ_BINARY, lonely + "/velquorinth");
  testing_support::write_file(lonely + "/libvelq_window.so",
                              testing_support::read_file(VELQ_MODULE).substr(0, 4096));
  const struct {
    std::string what, binary, line;
  } cases[] = {
      {"display nobody serves", VELQ_BINARY,
       "velquorinth: cannot open display :159; drawing on the terminal\n"},
      {"truncated module", lonely + "/velquorinth",
       "velquorinth: the window module '" + lonely +
           "/libvelq_window.so' is truncated (4096 bytes, its contents need "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string run = dir + "/" + std::to_string(&c - cases);
    fs::create_directories(run);
    // The status is written under another name and then moved, so the wait for it below cannot
    // read a half-written file. The sleep keeps the pane open after the program has ended.
    testing_support::write_file(
        run + "/run.sh", "env -u VELQUORINTH_HOST -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:159 " +
                             c.binary + " > " + run + "/out 2> " + run + "/err\necho $? > " + run +
                             "/status.tmp\nmv " + run + "/status.tmp " + run + "/status\nsleep 30\n");
    Tmux tmux;
    tmux.run("new-session -d -s velq -x 100 -y 30 'sh " + run + "/run.sh'");
    std::string screen;
    // Polls for about ten seconds at most; after that the label checks fail and print the last
    // screen captured.
    for (int i = 0; i < 100 && screen.find("Hall of Fame") == std::string::npos; ++i) {
      std::this_thread::sleep_for(100ms);
      screen = tmux.run("capture-pane -p -t velq");
    }
    for (const char* label : {"Editorial", "Hall of Fame", "Dampflok", "Lotos"})
      EXPECT_NE(screen.find(label), std::string::npos) << "the menu on the terminal lacks " << label << ":\n"
                                                       << screen;
    std::this_thread::sleep_for(300ms);
    tmux.run("send-keys -t velq Escape");
    for (int i = 0; i < 100 && !fs::exists(run + "/status"); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(testing_support::read_file(run + "/status"), "18\n");
    EXPECT_EQ(testing_support::read_file(run + "/out"), "velquorinth 1997\n\n");
    const std::string err = testing_support::read_file(run + "/err");
    // rfind from position 0 can match only there, so this tests a prefix. The truncated module's
    // line stops before the size needed, which depends on the build.
    EXPECT_EQ(last_line(err).rfind(c.line, 0), 0u) << err;
    EXPECT_NE(last_line(err).find("; drawing on the terminal\n"), std::string::npos) << err;
  }
  fs::remove_all(dir);
}

}  // namespace
