// velquorinth in a real terminal that speaks the kitty keyboard protocol, under Xvfb, with keys
// from xdotool: the flags are pushed and popped, taps (press and release at once) still reach
// the program, Ctrl+C leaves through the shut-down, stops and continues never push twice, and
// the session ends with the terminal restored. What the terminal showed is read back from the
// bytes it was sent (kitty --dump-bytes), through a terminal emulator.
#include <signal.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/terminal/menu_highlight.h"
#include "tests/host/terminal/sequence_count.h"
#include "tests/host/terminal/session_script.h"
#include "tests/host/terminal/vterm_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/path_lookup.h"
#include "tests/support/run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;
using velq_test::count;

// kitty of 100x30 cells on its own Xvfb, running the session script, focused for xdotool.
class KittySession {
 public:
  // Empty when all is well, else why the session cannot run (a tool missing: the test skips).
  std::string missing() const {
    for (const char* tool : {"kitty", "Xvfb", "xdotool"}) {
      if (!testing_support::have_tool(tool)) return std::string(tool) + " is not installed";
    }
    return {};
  }
  void start() {
    xvfb_.emplace("1280x800x24", 10s);
    display_ = xvfb_->display();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start: " << xvfb_->error();
    // kitty and what it starts, in a group of their own: asked to end with SIGTERM, killed after 2 s.
    testing_support::ChildOptions options;
    options.in = options.out = options.err = testing_support::Stream::null();
    options.env = {"DISPLAY=" + display_, "LIBGL_ALWAYS_SOFTWARE=1", "KITTY_DISABLE_WAYLAND=1"};
    options.grouping = testing_support::Grouping::group;
    options.term_grace = 2s;
    kitty_.emplace(std::vector<std::string>{"kitty", "--config", "NONE", "--class", "velqtest", "--dump-bytes", dump(),
                                            "-o", "initial_window_width=100c", "-o", "initial_window_height=30c", "-o",
                                            "remember_window_size=no", "sh", script.path("run.sh")},
                   options);
    ASSERT_TRUE(script.wait_for("pid", 60s)) << "kitty did not start the session";
    const std::string window = testing_support::command_output(xdotool() + "search --sync --class velqtest | head -1");
    ASSERT_FALSE(window.empty());
    testing_support::command_output(xdotool() + "windowfocus --sync " + window + " 2>/dev/null");
    std::this_thread::sleep_for(1500ms);
  }
  void key(const char* name) {
    testing_support::command_output(xdotool() + "key " + name);
    std::this_thread::sleep_for(700ms);
  }
  void signal(int sig) {
    ::kill(std::stoi(script.read("pid")), sig);
    std::this_thread::sleep_for(300ms);
  }
  // What kitty was sent so far, and the screen it makes.
  std::string bytes() const { return script.read("bytes"); }
  std::string highlighted() const {
    velq_test::VtermScreen s(30, 100);
    s.feed(bytes());
    return velq_test::highlighted_label(s);
  }
  void expect_clean_end() {
    velq_test::expect_clean_end(script, 20s);
    if (testing::Test::HasFatalFailure()) return;  // the program did not end
    const std::string b = bytes();
    EXPECT_EQ(count(b, "\x1b[>11u"), 1u) << "kitty answered the query, so the flags are pushed once";
    EXPECT_EQ(count(b, "\x1b[<u"), 1u) << "and popped once";
    EXPECT_EQ(count(b, "\x1b[22;2t"), count(b, "\x1b[23;2t")) << "the title pushed as often as popped";
  }

  velq_test::SessionScript script;

 private:
  std::string dump() const { return script.path("bytes"); }
  std::string xdotool() const { return "DISPLAY=" + display_ + " xdotool "; }

  std::optional<testing_support::Xvfb> xvfb_;
  std::optional<testing_support::ChildProcess> kitty_;  // ended before the X server
  std::string display_;
};

TEST(KittySession, KeyboardProtocolSessionThroughARealTerminal) {
  KittySession k;
  if (const std::string why = k.missing(); !why.empty()) GTEST_SKIP() << why;
  k.start();
  if (testing::Test::HasFatalFailure()) return;
  EXPECT_EQ(k.highlighted(), "Editorial");
  k.key("Down");
  EXPECT_EQ(k.highlighted(), "Results") << "a tap of Down from Editorial selects Results";
  k.key("Return");
  EXPECT_EQ(k.highlighted(), "no menu") << "Enter opened the picture";
  k.key("Escape");
  EXPECT_TRUE(k.script.program_running()) << "Enter opened a picture, so the first Esc only closed it";
  EXPECT_EQ(k.highlighted(), "Results") << "back on the menu, on the same entry";
  k.key("Escape");
  k.expect_clean_end();
}

// Stopped and continued with SIGSTOP (no handler runs) and a SIGCONT that follows no stop: the
// flags stay pushed once. Then Ctrl+C, in a picture, ends the program through its shut-down.
TEST(KittySession, StopsContinuesAndCtrlC) {
  KittySession k;
  if (const std::string why = k.missing(); !why.empty()) GTEST_SKIP() << why;
  k.start();
  if (testing::Test::HasFatalFailure()) return;
  k.signal(SIGSTOP);
  k.signal(SIGCONT);
  k.signal(SIGCONT);
  k.key("Down");
  EXPECT_EQ(k.highlighted(), "Results") << "keys still work after the stop";
  k.key("Return");
  EXPECT_EQ(k.highlighted(), "no menu");
  k.key("ctrl+c");
  k.expect_clean_end();
}

}  // namespace
