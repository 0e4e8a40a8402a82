// The real velquorinth on a pseudo-terminal, this test playing the terminal: the keyboard
// protocol handshake, kitty and fallback key sequences, Ctrl+C, signals, a dropped terminal,
// closed and broken standard streams, resizing, and the terminal given back as it was on every
// way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/host/terminal/menu_highlight.h"
#include "tests/host/terminal/sequence_count.h"
#include "tests/host/terminal/vterm_screen.h"
#include "tests/support/files.h"
#include "tests/support/pty_child.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PtyChild;
using testing_support::PtyOptions;
using velq_test::count;
using velq_test::highlighted_label;

const std::string farewell = "velquorinth 1997\n\n";
// The probe: the keyboard protocol query first, the device attributes last (the graphics
// questions between them).
const std::string keyboard_query = "\x1b[?u", probe = "\x1b[c";
const std::string push_flags = "\x1b[>11u", pop_flags = "\x1b[<u";
const std::string push_title = "\x1b[22;2t", pop_title = "\x1b[23;2t";

struct Session {
  explicit Session(PtyOptions options = {}, const std::vector<std::string>& args = {})
      : child(argv(args), with_env(options)) {
    before = child.initial_settings();
  }
  static std::vector<std::string> argv(const std::vector<std::string>& args) {
    std::vector<std::string> v{VELQ_BINARY};
    v.insert(v.end(), args.begin(), args.end());
    return v;
  }
  static PtyOptions with_env(PtyOptions o) {
    o.env.push_back("VELQUORINTH_HOST=terminal");
    o.env.push_back("COLORTERM=truecolor");
    return o;
  }
  // Plays a terminal that speaks the kitty keyboard protocol, or one that does not.
  void handshake(bool kitty) {
    ASSERT_TRUE(child.read_until(keyboard_query, 5s)) << "no keyboard protocol query";
    ASSERT_TRUE(child.read_until(probe, 5s)) << "no device attributes query";
    child.send(kitty ? "\x1b[?0u\x1b[?62;22c" : "\x1b[?62;22c");
    if (kitty) {
      ASSERT_TRUE(child.read_until(push_flags, 5s)) << "flags not pushed";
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
  // Taps `bytes` and lets the program see it; returns the label highlighted afterwards.
  std::string after(const std::string& bytes, const std::string& release = "") {
    child.send(bytes);
    child.read_for(100ms);
    if (!release.empty()) child.send(release);
    child.read_for(250ms);
    return highlighted_label(screen());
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
    EXPECT_EQ(count(out, push_flags), flags_pushed ? 1u : 0u) << "keyboard flags pushed";
    EXPECT_EQ(count(out, pop_flags), count(out, push_flags)) << "every push of the flags popped";
    EXPECT_EQ(count(out, pop_title), count(out, push_title)) << "every push of the title popped";
  }
  int exit_status(std::chrono::milliseconds timeout = 10s) {
    const auto status = child.wait_exit(timeout);
    if (!status) {
      ADD_FAILURE() << "still running";
      return -1;
    }
    if (!WIFEXITED(*status)) {
      ADD_FAILURE() << "wait status " << *status;
      return -1;
    }
    return WEXITSTATUS(*status);
  }
  void expect_farewell_exit(std::chrono::milliseconds timeout = 10s) {
    EXPECT_EQ(exit_status(timeout), 18);
    EXPECT_EQ(child.stdout_text(), farewell);
  }
  PtyChild child;
  termios before{};
};

TEST(PtySession, KittyProtocolKeysDriveTheMenuAndThePicture) {
  Session s;
  s.handshake(true);
  EXPECT_EQ(highlighted_label(s.screen()), "Editorial") << "the menu starts on its first entry";
  // Down tapped as kitty reports it: a press, then the release.
  EXPECT_EQ(s.after("\x1b[B", "\x1b[1;1:3B"), "Results") << "Down from Editorial selects Results";
  EXPECT_EQ(s.after("\x1b[13u", "\x1b[13;1:3u"), "no menu") << "Enter opens the picture";
  EXPECT_EQ(s.after("\x1b[27u", "\x1b[27;1:3u"), "Results") << "Esc closes it, back on the same entry";
  EXPECT_TRUE(s.child.running()) << "the first Esc only closes the picture";
  s.child.send("\x1b[27u\x1b[27;1:3u");
  s.expect_farewell_exit();
  s.expect_restored(true);
}

TEST(PtySession, FallbackSequencesWithoutTheProtocol) {
  Session s;
  s.handshake(false);
  EXPECT_EQ(highlighted_label(s.screen()), "Editorial");
  // Application-mode Down, released by the decoder.
  EXPECT_EQ(s.after("\x1bOB"), "Results") << "the fallback Down reached the program";
  EXPECT_EQ(s.after("\x1b[C"), "Results") << "Right from Results stays there";
  EXPECT_EQ(s.after("\x1b[4~"), "Lotos") << "End selects the last entry";
  EXPECT_EQ(s.after("\r"), "no menu") << "the fallback Enter opened the picture";
  // A lone Esc, told from a sequence by the pause after it.
  EXPECT_EQ(s.after("\x1b"), "Lotos") << "back on the menu";
  EXPECT_TRUE(s.child.running());
  s.child.send("\x1b");
  s.expect_farewell_exit();
  s.expect_restored(false);
}

// Ctrl+C leaves through the program's own shut-down, from inside a picture too; the program
// sees Esc presses, never the key.
TEST(PtySession, CtrlCEndsThroughTheShutDown) {
  struct Case {
    const char* name;
    bool kitty;
    std::string enter, ctrl_c;
  };
  const Case cases[] = {
      {"fallback byte", false, "\r", "\x03"},
      {"kitty", true, "\x1b[13u\x1b[13;1:3u", "\x1b[99;5u"},
      {"kitty with Num Lock on", true, "\x1b[13u\x1b[13;1:3u", "\x1b[99;133:1u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.handshake(c.kitty);
    EXPECT_EQ(s.after(c.enter), "no menu");
    s.child.send(c.ctrl_c);
    s.expect_farewell_exit();
    s.expect_restored(c.kitty);
  }
}

// Ctrl+Z as the keyboard protocol sends it gives the terminal back (the flags and the title
// popped, the shell's screen) and stops; this terminal's session has no shell to stop for, so
// the process goes on at once, takes the terminal again and draws it whole. The program never
// sees the key.
TEST(PtySession, CtrlZGivesTheTerminalBackAndTakesItAgain) {
  Session s;
  s.handshake(true);
  EXPECT_EQ(s.after("\x1b[B", "\x1b[1;1:3B"), "Results");
  const std::size_t mark = s.child.output().size();
  s.child.send("\x1b[122;5u");
  const auto left = s.child.read_until("\x1b[?1049l", 5s, mark);
  ASSERT_TRUE(left) << "the terminal was not given back";
  const std::string given_back = s.child.output().substr(mark, *left - mark);
  EXPECT_NE(given_back.find(pop_flags), std::string::npos) << "the keyboard flags popped first";
  EXPECT_NE(given_back.find(pop_title), std::string::npos) << "the title popped first";
  const auto back = s.child.read_until("\x1b[?1049h", 5s, *left);
  ASSERT_TRUE(back) << "the terminal was not taken again";
  ASSERT_TRUE(s.child.read_until("\x1b[?2026l", 5s, *back)) << "no frame after taking it again";
  s.child.send("\x1b[122;5:3u");
  // Drawn whole again: the screen from here on alone shows the menu.
  s.child.read_for(300ms);
  velq_test::VtermScreen redrawn(25, 80);
  redrawn.feed(s.child.output().substr(*back));
  EXPECT_EQ(highlighted_label(redrawn), "Results");
  EXPECT_EQ(s.after("\x1b[B", "\x1b[1;1:3B"), "Hall of Fame") << "keys work on";
  s.child.send("\x1b[27u\x1b[27;1:3u");
  s.expect_farewell_exit();
  const std::string& out = s.child.output();
  EXPECT_EQ(count(out, push_flags), 2u) << "pushed again when taken again";
  EXPECT_EQ(count(out, pop_flags), count(out, push_flags));
  EXPECT_EQ(count(out, pop_title), count(out, push_title));
}

TEST(PtySession, TermHangUpAndIntEndThroughTheProgramFromThePicture) {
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

// Every signal whose default action ends the process still ends it so, with the terminal
// given back first.
TEST(PtySession, DeadlySignalsRestoreTheTerminalAndStillEndTheProcess) {
  for (const int sig : {SIGSEGV, SIGABRT, SIGXFSZ, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF,
                        SIGIO, SIGRTMIN + 1}) {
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

// However the process is stopped and continued, the keyboard flags and the title are pushed
// once for each pop: the terminal is never left with flags the next program did not ask for.
TEST(PtySession, StopsAndContinuesNeverPushTwice) {
  struct Case {
    const char* name;
    std::vector<int> signals;
  };
  const Case cases[] = {
      {"SIGSTOP, SIGCONT", {SIGSTOP, SIGCONT}},
      {"a lone SIGCONT", {SIGCONT}},
      {"SIGTSTP, SIGCONT", {SIGTSTP, SIGCONT}},
      {"all of them, twice",
       {SIGSTOP, SIGCONT, SIGCONT, SIGTSTP, SIGCONT, SIGSTOP, SIGCONT, SIGTSTP, SIGCONT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.handshake(true);
    for (const int sig : c.signals) {
      s.child.signal(sig);
      s.child.read_for(150ms);
      // Never more pushed than popped by one, at any moment.
      const std::string& out = s.child.output();
      EXPECT_LE(count(out, push_flags), count(out, pop_flags) + 1) << "after " << strsignal(sig);
      EXPECT_LE(count(out, push_title), count(out, pop_title) + 1) << "after " << strsignal(sig);
    }
    const std::size_t mark = s.child.output().size();
    ASSERT_TRUE(s.child.read_until("\x1b[?2026l", 5s, mark)) << "drawing goes on";
    EXPECT_EQ(highlighted_label(s.screen()), "Editorial") << "the screen redrawn";
    s.child.send("\x1b[27u\x1b[27;1:3u");
    s.expect_farewell_exit();
    termios after{};
    tcgetattr(s.child.slave_fd(), &after);
    const std::string& out = s.child.output();
    EXPECT_EQ(count(out, pop_flags), count(out, push_flags));
    EXPECT_EQ(count(out, pop_title), count(out, push_title));
    EXPECT_EQ(s.before.c_lflag, after.c_lflag);
  }
}

TEST(PtySession, FarewellOnATerminalStdoutComesAfterTheScreenIsGivenBack) {
  PtyOptions o;
  o.stdout_to_tty = true;
  Session s(o);
  s.handshake(false);
  s.child.signal(SIGTERM);
  EXPECT_EQ(s.exit_status(), 18);
  const std::string& out = s.child.output();
  const std::size_t leave = out.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  // Cooked mode again by then: the line feeds come as CR LF.
  EXPECT_EQ(out.substr(leave + 8), "velquorinth 1997\r\n\r\n");
  s.expect_restored(false);
}

// The terminal goes away while the pack runs (an ssh connection drops): the farewell cannot be
// written to it, and the status says so.
TEST(PtySession, ATerminalThatGoesAwayEndsWithAFailedFarewell) {
  PtyOptions o;
  o.stdout_to_tty = true;
  Session s(o);
  s.handshake(false);
  s.child.hang_up();
  EXPECT_EQ(s.exit_status(), 255);
}

// Started with `<&- >&-`: descriptors 0 and 1 stay held by /dev/null, so nothing opened later
// (the signal pipe) takes them and the farewell, which cannot be written, gives 255.
TEST(PtySession, ClosedStandardStreamsAreNotReused) {
  PtyOptions o;
  o.close_stdin_stdout = true;
  Session s(o);
  s.handshake(false);
  for (const int fd : {0, 1}) {
    char target[PATH_MAX] = {};
    const std::string link = "/proc/" + std::to_string(s.child.pid()) + "/fd/" + std::to_string(fd);
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0) << link;
    EXPECT_STREQ(target, "/dev/null") << "descriptor " << fd;
  }
  s.child.signal(SIGTERM);
  EXPECT_EQ(s.exit_status(), 255);
  s.expect_restored(false);
}

// `velquorinth | true`: the farewell meets a pipe nobody reads. A failed write, status 255,
// never a death by SIGPIPE with the terminal held.
TEST(PtySession, ABrokenPipeIsAFailedFarewell) {
  PtyOptions o;
  o.stdout_reader_gone = true;
  Session s(o);
  s.handshake(true);
  s.child.send("\x1b[27u\x1b[27;1:3u");
  EXPECT_EQ(s.exit_status(), 255);
  s.expect_restored(true);
}

TEST(PtySession, ASmallTerminalSaysWhatItNeedsAndDrawsOnceResized) {
  PtyOptions o;
  o.columns = 60;
  o.rows = 20;
  Session s(o);
  ASSERT_TRUE(s.child.read_until(probe, 5s));
  s.child.send("\x1b[?62;22c");
  ASSERT_TRUE(s.child.read_until("60x20", 5s));
  const auto small = s.screen(20, 60);
  std::u32string all;
  for (int row = 0; row < 20; ++row) all += small.line(row) + U" ";
  EXPECT_NE(all.find(U"80x25"), std::u32string::npos);
  EXPECT_NE(all.find(U"Esc to leave"), std::u32string::npos) << "how to go on";
  const std::size_t mark = s.child.output().size();
  s.child.resize(100, 30);
  ASSERT_TRUE(s.child.read_until("\x1b[2J", 5s, mark))
      << "no redraw after SIGWINCH: " << testing::PrintToString(s.child.output().substr(mark, 300));
  const auto big = s.screen(30, 100);
  EXPECT_EQ(highlighted_label(big), "Editorial");
  EXPECT_EQ(big.line(2).substr(0, 10), U"          ") << "centred: ten columns to the left";
  EXPECT_NE(big.line(2 + 12).find(U"Editorial"), std::u32string::npos) << "centred: two rows above";
  for (int row = 0; row < 30; ++row) EXPECT_EQ(big.line(row).find(U"80x25"), std::u32string::npos) << "gone";
  s.child.signal(SIGTERM);
  s.expect_farewell_exit();
  s.expect_restored(false);
}

// Context switches of every thread of a process so far: each voluntary one is a wake-up from a
// sleep; the others are preemptions, which a loaded machine adds to a running process.
long context_switches(pid_t pid, bool voluntary_only = false) {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(task.path() / "status");
    std::string key;
    long value = 0;
    while (in >> key) {
      if (key == "voluntary_ctxt_switches:" || (!voluntary_only && key == "nonvoluntary_ctxt_switches:")) {
        in >> value;
        total += value;
      }
    }
  }
  return total;
}

// On the menu only the highlight's colour moves: the host brings the screen up to date every
// six frames, 70.087 / 6 = 11.68 times a second, far less than once a frame, waking for nothing
// else, and still follows a key at once.
TEST(PtySession, TheMenuIsShownAtTheColourPace) {
  Session s;
  s.handshake(false);
  s.child.read_for(300ms);
  const long before = context_switches(s.child.pid(), true);
  const std::size_t mark = s.child.output().size();
  const auto start = std::chrono::steady_clock::now();
  s.child.read_for(3s);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long wakes = context_switches(s.child.pid(), true) - before;
  const std::string out = s.child.output().substr(mark);
  std::size_t updates = 0;
  for (std::size_t at = out.find("\x1b[?2026l"); at != std::string::npos;
       at = out.find("\x1b[?2026l", at + 1))
    ++updates;
  // Six frames apart, give or take half a frame: a pace of five or seven frames fails.
  const double rate = static_cast<double>(updates) / seconds;
  EXPECT_GE(rate, 70.087 / 6.5) << updates << " updates in " << seconds << " s";
  EXPECT_LE(rate, 70.087 / 5.5) << updates << " updates in " << seconds << " s";
  // A wake-up for each update, and at most one a second besides.
  EXPECT_LE(static_cast<double>(wakes), static_cast<double>(updates) + seconds)
      << wakes << " wake-ups in " << seconds << " s";
  EXPECT_LE(static_cast<double>(out.size()), 1000 * seconds) << "bytes of the menu, in 24-bit colour";
  EXPECT_EQ(s.after("\x1bOB"), "Results");
  s.child.send("\x1b");
  s.expect_farewell_exit();
}

// While a picture is at rest nothing on screen can change until a key: one that fits the screen
// waits for a key, a tall one polls the retrace and the keys every frame, and the PC lets the
// host sleep while its frames repeat (waking once a bound at most). The terminal is sent
// nothing meanwhile, and a key still ends the sleep at once.
TEST(PtySession, AStillPictureSleepsUntilAKey) {
  const struct {
    const char* picture;
    const char* select;  // the key that selects it on the menu, if any
    const char* label;   // highlighted when it is closed
    long most_wakes;     // of the host in two seconds
  } cases[] = {{"Lotos, which fits the screen", "\x1b[4~", "Lotos", 0},
               {"the Editorial, taller than the screen", nullptr, "Editorial", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    Session s;
    s.handshake(false);
    if (c.select != nullptr) EXPECT_EQ(s.after(c.select), c.label);
    EXPECT_EQ(s.after("\r"), "no menu");
    s.child.read_for(500ms);  // the synthetic release of Enter has long passed
    const long before = context_switches(s.child.pid());
    const std::size_t quiet = s.child.output().size();
    std::this_thread::sleep_for(2s);
    EXPECT_LE(context_switches(s.child.pid()) - before, c.most_wakes) << "wake-ups in two seconds at rest";
    s.child.read_for(50ms);
    EXPECT_EQ(s.child.output().size(), quiet) << "bytes sent to the terminal at rest";
    const std::size_t mark = s.child.output().size();
    const auto sent = std::chrono::steady_clock::now();
    s.child.send("\x1b");
    ASSERT_TRUE(s.child.read_until("\x1b[?2026l", 5s, mark)) << "Esc closed the picture";
    // Generous: the lone Esc waits 40 ms for the rest of a sequence, then a frame or two.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
    EXPECT_EQ(highlighted_label(s.screen()), c.label);
    s.child.send("\x1b");
    s.expect_farewell_exit();
  }
}

// Show mode, stopped (SIGSTOP) across the script's Enter and continued 1.5 s later: the show
// takes up where it was. The Enter comes after the stop and opens the picture, and the script's
// Esc, meant for the picture, closes it rather than ending the pack.
TEST(PtySession, ShowModeAfterAStopTakesUpWhereItWas) {
  const std::string dir = testing_support::temp_dir("show-stop");
  // Enter at 1 s, Esc at 2.9 s; a round lasts 5.7 s.
  testing_support::write_file(
      dir + "/show.keys",
      "70 press enter\n74 release enter\n200 press esc\n204 release esc\n400 release esc\n");
  Session s({}, {"--play", dir + "/show.keys"});
  s.handshake(false);  // the show begins about now
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(highlighted_label(s.screen()), "Editorial");
  s.child.signal(SIGSTOP);
  std::this_thread::sleep_for(1500ms);
  s.child.signal(SIGCONT);
  const auto continued = std::chrono::steady_clock::now();
  bool opened = false;
  while (!opened && std::chrono::steady_clock::now() - continued < 1s)
    opened = highlighted_label(s.screen()) == "no menu";
  EXPECT_TRUE(opened) << "the script's Enter did not open the picture after the stop";
  // Past the time the Esc had in the show before the stop: the pack goes on.
  std::this_thread::sleep_for(1500ms);
  EXPECT_TRUE(s.child.running()) << "the show ended the pack";
  bool back = false;
  while (!back && s.child.running() && std::chrono::steady_clock::now() - continued < 4s)
    back = highlighted_label(s.screen()) == "Editorial";
  EXPECT_TRUE(back) << "the script's Esc did not bring the menu back";
  EXPECT_TRUE(s.child.running());
  s.child.signal(SIGTERM);
  s.expect_farewell_exit();
  s.expect_restored(false);
  std::filesystem::remove_all(dir);
}

}  // namespace
