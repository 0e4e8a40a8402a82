// velquorinth in a real terminal that speaks the kitty keyboard protocol, under Xvfb, with keys
// from xdotool: the flags are pushed and popped, taps (press and release at once) still reach
// the program, Ctrl+C leaves through the shut-down, stops and continues never push twice, and
// the session ends with the terminal restored. What the terminal showed is read back from the
// bytes it was sent (kitty --dump-bytes), through a terminal emulator.
#include "tests/host/terminal/kitty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

using velq_test::KittySession;

using namespace std::chrono_literals;
using velq_test::count;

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
