// The real velquorinth on a pseudo-terminal, this test playing the terminal: the keyboard
// protocol handshake, kitty and fallback key sequences, signals, resizing, and the terminal
// given back as it was on every way out.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstring>

#include "app/menu_entries.h"
#include "tests/host/terminal/vterm_screen.h"
#include "tests/support/pty_child.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyChild;
using testing_support::PtyOptions;

const std::string farewell = "velquorinth 1997\n\n";
const std::string probe = "\x1b[?u\x1b[c";

struct Session {
  explicit Session(PtyOptions options = {}) : child({VELQ_BINARY}, with_env(options)) {
    before = child.initial_settings();
  }
  static PtyOptions with_env(PtyOptions o) {
    o.env.push_back("VELQUORINTH_HOST=terminal");
    o.env.push_back("COLORTERM=truecolor");
    return o;
  }
  // Plays a terminal that speaks the kitty keyboard protocol, or one that does not.
  void handshake(bool kitty) {
    ASSERT_TRUE(child.read_until(probe, 5s)) << "no keyboard protocol query";
    child.send(kitty ? "\x1b[?0u\x1b[?62;22c" : "\x1b[?62;22c");
    if (kitty) {
      ASSERT_TRUE(child.read_until("\x1b[>11u", 5s)) << "flags not pushed";
    }
    ASSERT_TRUE(child.read_until("\x1b[?2026l", 5s)) << "no frame drawn";
  }
  // The screen as a terminal emulator shows it now.
  velq_test::VtermScreen screen(int rows = 25, int columns = 80) {
    child.read_for(150ms);
    velq_test::VtermScreen s(rows, columns);
    s.feed(child.output());
    return s;
  }
  void expect_restored(bool flags_pushed) {
    termios after{};
    tcgetattr(child.slave_fd(), &after);
    EXPECT_EQ(before.c_iflag, after.c_iflag);
    EXPECT_EQ(before.c_oflag, after.c_oflag);
    EXPECT_EQ(before.c_lflag, after.c_lflag);
    EXPECT_EQ(before.c_cflag, after.c_cflag);
    EXPECT_EQ(0, std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc));
    const std::string& out = child.output();
    const std::size_t leave = out.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << "the alternate screen was not left";
    const std::string tail = out.substr(out.rfind("\x1b[0m", leave));
    EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos) << "cursor not shown again";
    EXPECT_EQ(out.find("\x1b[<u") != std::string::npos, flags_pushed) << "keyboard flags pop";
  }
  void expect_farewell_exit(std::chrono::milliseconds timeout = 10s) {
    const auto status = child.wait_exit(timeout);
    ASSERT_TRUE(status) << "still running";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 18);
    EXPECT_EQ(child.stdout_text(), farewell);
  }
  PtyChild child;
  termios before{};
};

// Foreground colour of the first cell of a menu entry: black while it is selected.
std::uint32_t label_fg(const velq_test::VtermScreen& s, int entry) {
  return s.cell(menu_entries[entry].row, menu_entries[entry].column).fg;
}

TEST(PtySession, KittyProtocolKeysDriveTheMenuAndThePicture) {
  Session s;
  s.handshake(true);
  EXPECT_EQ(label_fg(s.screen(), 0), 0x000000u);
  // Down tapped as kitty reports it: a press, then the release.
  s.child.send("\x1b[B");
  s.child.read_for(100ms);
  s.child.send("\x1b[1;1:3B");
  const auto menu = s.screen();
  const int down = menu_entries[0].down;
  EXPECT_EQ(label_fg(menu, down), 0x000000u) << "the highlight moved down";
  EXPECT_NE(label_fg(menu, 0), 0x000000u);
  // Enter opens the picture, Esc closes it, Esc again ends the program.
  s.child.send("\x1b[13u\x1b[13;1:3u");
  s.child.read_for(300ms);
  s.child.send("\x1b[27u");
  s.child.read_for(100ms);
  s.child.send("\x1b[27;1:3u");
  s.child.read_for(300ms);
  EXPECT_TRUE(s.child.running()) << "the first Esc only closes the picture";
  EXPECT_EQ(label_fg(s.screen(), down), 0x000000u) << "back on the menu, same entry";
  s.child.send("\x1b[27u\x1b[27;1:3u");
  s.expect_farewell_exit();
  s.expect_restored(true);
}

TEST(PtySession, FallbackSequencesWithoutTheProtocol) {
  Session s;
  s.handshake(false);
  s.child.send("\x1bOB");  // application-mode Down, released by the decoder
  const int down = menu_entries[0].down;
  EXPECT_EQ(label_fg(s.screen(), down), 0x000000u);
  s.child.send("\x03");  // Ctrl+C is a key here, not a signal
  s.child.send("\r");
  s.child.read_for(300ms);
  EXPECT_TRUE(s.child.running());
  s.child.send("\x1b");  // a lone Esc, told by the pause after it
  s.child.read_for(400ms);
  s.child.send("\x1b");
  s.expect_farewell_exit();
  s.expect_restored(false);
}

TEST(PtySession, TermAndHangUpEndThroughTheProgramFromThePicture) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    Session s;
    s.handshake(true);
    s.child.send("\x1b[13u");
    s.child.read_for(100ms);
    s.child.send("\x1b[13;1:3u");
    s.child.send("\x1b[1;1:1B");  // a key still held when the signal comes
    s.child.read_for(300ms);
    s.child.signal(sig);
    s.expect_farewell_exit();
    s.expect_restored(true);
  }
}

TEST(PtySession, ACrashSignalRestoresTheTerminalAndStillKills) {
  for (const int sig : {SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    Session s;
    s.handshake(true);
    s.child.signal(sig);
    const auto status = s.child.wait_exit(10s);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(WTERMSIG(*status), sig);
    s.expect_restored(true);
  }
}

TEST(PtySession, FarewellOnATerminalStdoutComesAfterTheScreenIsGivenBack) {
  PtyOptions o;
  o.stdout_to_tty = true;
  Session s(o);
  s.handshake(false);
  s.child.signal(SIGTERM);
  const auto status = s.child.wait_exit(10s);
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 18);
  const std::string& out = s.child.output();
  const std::size_t leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  // Cooked mode again by then: the line feeds come as CR LF.
  EXPECT_EQ(out.substr(leave + 8), "velquorinth 1997\r\n\r\n");
  s.expect_restored(false);
}

TEST(PtySession, ASmallTerminalSaysWhatItNeedsAndDrawsOnceResized) {
  PtyOptions o;
  o.columns = 60;
  o.rows = 20;
  Session s(o);
  ASSERT_TRUE(s.child.read_until(probe, 5s));
  s.child.send("\x1b[?62;22c");
  ASSERT_TRUE(s.child.read_until("60x20", 5s));
  const std::u32string line = s.screen(20, 60).text(0, 0, 60);
  EXPECT_NE(line.find(U"80x25"), std::u32string::npos);
  const std::size_t mark = s.child.output().size();
  s.child.resize(100, 30);
  ASSERT_TRUE(s.child.read_until("\x1b[2J", 5s, mark))
      << "no redraw after SIGWINCH: " << testing::PrintToString(s.child.output().substr(mark, 300));
  const auto big = s.screen(30, 100);
  EXPECT_EQ(big.cell(2 + menu_entries[0].row, 10 + menu_entries[0].column).fg, 0x000000u) << "centred";
  EXPECT_EQ(big.text(0, 0, 60).find(U"80x25"), std::u32string::npos) << "the message is gone";
  s.child.signal(SIGTERM);
  s.expect_farewell_exit();
  s.expect_restored(false);
}

}  // namespace
