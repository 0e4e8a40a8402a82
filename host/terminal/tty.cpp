#include "host/terminal/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::terminal {

namespace {

// Everything a signal handler needs to give the terminal back, without allocating. `held` is
// set while the terminal is in the program's state: raw mode, the alternate screen, the title
// and the keyboard flags pushed; restore_now clears it, and pushes happen only while it is clear,
// so every push is matched by one pop. Both restore sequences are made up front; `with_flags`
// picks one, so a handler never reads a sequence half written.
struct RestoreState {
  struct Sequence {
    char bytes[128] = {};
    std::size_t length = 0;
  };
  int fd = -1;
  termios saved{};
  Sequence sequences[2];  // without, with the keyboard flags' pop
  Sequence images;        // what removes the host's pictures, written first when set
  volatile std::sig_atomic_t with_flags = 0;
  volatile std::sig_atomic_t held = 0;
};
RestoreState g_restore;

constexpr std::string_view screen_sequence =
    "\x1b[?1049h"   // alternate screen
    "\x1b[?25l"     // cursor hidden
    "\x1b[?1004h";  // focus reports, so keys are let go when focus moves away
constexpr std::string_view keyboard_query = "\x1b[?u";  // keyboard protocol query
constexpr std::string_view graphics_queries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // the graphics query (image 31)
    "\x1b[16t"                                    // the size of a cell in pixels
    "\x1b[14t";                                   // and of the text area
// All answered before the primary device attributes where supported.
constexpr std::string_view attributes_query = "\x1b[c";

// Inside tmux or screen the graphics query would set the title (an APC string is theirs), and
// pictures would not pass anyway: only the keyboard is asked about there.
bool ask_about_graphics() {
  if (std::getenv("TMUX") != nullptr) return false;
  const char* term = std::getenv("TERM");
  const std::string_view t = term ? term : "";
  return t.substr(0, 6) != "screen" && t.substr(0, 4) != "tmux";
}
constexpr std::string_view push_title = "\x1b[22;2t";  // the window title onto the title stack
constexpr std::string_view pop_title = "\x1b[23;2t";
// Disambiguate (1), report event types (2), all keys as escape codes (8).
constexpr std::string_view push_flags = "\x1b[>11u";
constexpr std::string_view pop_flags = "\x1b[<u";
constexpr std::string_view leave_sequence =
    "\x1b[?2026l"  // synchronized output off, in case a frame was cut short
    "\x1b[0m"      // colours
    "\x1b[?1004l"
    "\x1b[?25h"     // cursor
    "\x1b[?1049l";  // the screen as it was

// What gives the terminal back: CAN first, which ends an escape sequence a signal may have cut
// short; the keyboard flags popped while still on the alternate screen, whose stack they are on.
void make_sequences() {
  for (const bool flags : {false, true}) {
    std::string s = "\x18";
    if (flags) s += pop_flags;
    s += pop_title;
    s += leave_sequence;
    RestoreState::Sequence& q = g_restore.sequences[flags ? 1 : 0];
    q.length = std::min(s.size(), sizeof q.bytes);
    std::memcpy(q.bytes, s.data(), q.length);
  }
}

// Async-signal-safe.
void restore_now() {
  if (g_restore.held == 0) return;
  g_restore.held = 0;
  for (const RestoreState::Sequence* q :
       {&g_restore.images, &g_restore.sequences[g_restore.with_flags != 0 ? 1 : 0]}) {
    const char* p = q->bytes;
    std::size_t left = q->length;
    while (left > 0) {
      const ssize_t w = ::write(g_restore.fd, p, left);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      p += w;
      left -= static_cast<std::size_t>(w);
    }
  }
  ::tcsetattr(g_restore.fd, TCSAFLUSH, &g_restore.saved);
}

// Every signal whose default action ends the process, other than those the host turns into
// an orderly end (SIGINT, SIGTERM, SIGHUP) and SIGPIPE (ignored, so writes fail instead). The
// real-time signals are added when the handlers are installed.
constexpr int deadly_signals[] = {SIGSEGV, SIGBUS,    SIGFPE,  SIGILL,  SIGABRT, SIGQUIT,
                                  SIGTRAP, SIGSYS,    SIGXCPU, SIGXFSZ, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};

// Gives the terminal back, then lets the signal do what it would have done.
void on_deadly(int sig) {
  const int saved_errno = errno;
  restore_now();
  errno = saved_errno;
  std::signal(sig, SIG_DFL);
  ::raise(sig);
}

// Stopped from outside (kill -TSTP): give the terminal back while stopped.
void on_stop(int) {
  const int saved_errno = errno;
  restore_now();
  std::signal(SIGTSTP, SIG_DFL);
  ::raise(SIGTSTP);  // stops here until SIGCONT; an orphaned process group is not stopped at all
  struct sigaction sa {};
  sa.sa_handler = on_stop;
  sa.sa_flags = SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTSTP, &sa, nullptr);
  // Either way the host must set the terminal up again, which it does on SIGCONT.
  ::raise(SIGCONT);
  errno = saved_errno;
}

void at_exit() { restore_now(); }

void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_deadly;
  sa.sa_flags = SA_NODEFER | SA_RESETHAND;
  for (const int sig : deadly_signals) ::sigaction(sig, &sa, nullptr);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ::sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_stop;
  sa.sa_flags = SA_NODEFER;
  ::sigaction(SIGTSTP, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::atexit(at_exit);
}

// SIGTSTP held off while the terminal is being set up, so a stop cannot come between the
// pushes and marking them made.
class StopsBlocked {
 public:
  StopsBlocked() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    ::sigprocmask(SIG_BLOCK, &s, &previous_);
  }
  ~StopsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  StopsBlocked(const StopsBlocked&) = delete;
  StopsBlocked& operator=(const StopsBlocked&) = delete;

 private:
  sigset_t previous_;
};

std::string title_sequence(std::string_view title) {
  std::string s = "\x1b]2;";
  // Control characters would end or break the sequence.
  for (const char c : title) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) s.push_back(c);
  }
  s += "\x1b\\";
  return s;
}

}  // namespace

bool Tty::available() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::isatty(fd) != 0;
  ::close(fd);
  return ok;
}

Tty::Tty(std::string_view title) : title_(title) {
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(std::string("cannot open /dev/tty: ") + std::strerror(errno));
  termios saved{};
  if (::tcgetattr(fd_, &saved) != 0) {
    const int e = errno;
    ::close(fd_);
    throw std::runtime_error(std::string("cannot read the terminal settings: ") + std::strerror(e));
  }
  g_restore.fd = fd_;
  g_restore.saved = saved;
  make_sequences();
  g_restore.with_flags = 0;
  install_handlers();
  const StopsBlocked blocked;
  // Marked held before the changes, so a signal in between undoes them (a pop without its push
  // is harmless; a push without its pop is not).
  g_restore.held = 1;
  apply_raw();
  write_all(std::string(screen_sequence) + std::string(push_title) + title_sequence(title_) +
            std::string(keyboard_query) +
            (ask_about_graphics() ? std::string(graphics_queries) : std::string()) +
            std::string(attributes_query));
}

void Tty::reenter() {
  const StopsBlocked blocked;
  const bool given_back = g_restore.held == 0;
  g_restore.held = 1;
  apply_raw();  // the shell may have changed the settings meanwhile
  std::string s(screen_sequence);
  if (given_back) {
    s += push_title;
    s += title_sequence(title_);
    if (flags_wanted_) s += push_flags;
  }
  write_all(s);
}

void Tty::apply_raw() {
  termios raw = g_restore.saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(fd_, TCSAFLUSH, &raw);
}

Tty::~Tty() {
  restore();
  ::close(fd_);
}

bool Tty::write_all(std::string_view bytes) {
  // A stop waits until the write is done, so no part of it reaches the shell's screen; while
  // the terminal is given back (stopped, or continued and not yet taken again) nothing is
  // written at all.
  const StopsBlocked blocked;
  if (g_restore.held == 0) return true;
  while (!bytes.empty()) {
    const ssize_t w = ::write(fd_, bytes.data(), bytes.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(w));
  }
  return true;
}

std::pair<int, int> Tty::size() const {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) return {0, 0};
  return {ws.ws_col, ws.ws_row};
}

void Tty::push_keyboard_flags() {
  const StopsBlocked blocked;
  if (flags_wanted_) return;
  flags_wanted_ = true;
  g_restore.with_flags = 1;                        // before the push, as above
  if (g_restore.held != 0) write_all(push_flags);  // else reenter() pushes them
}

void Tty::remove_on_restore(std::string_view images) {
  const StopsBlocked blocked;
  RestoreState::Sequence& q = g_restore.images;
  q.length = 0;  // never half written while a handler may read it
  std::memcpy(q.bytes, images.data(), std::min(images.size(), sizeof q.bytes));
  q.length = std::min(images.size(), sizeof q.bytes);
}

std::pair<int, int> Tty::pixel_size() const {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) return {0, 0};
  return {ws.ws_xpixel, ws.ws_ypixel};
}

void Tty::set_title(std::string_view title) {
  if (title == title_) return;
  title_ = title;
  if (g_restore.held != 0) write_all(title_sequence(title_));
}

void Tty::restore() { restore_now(); }

void Tty::suspend() {
  // The whole process group stops, as a shell's Ctrl+Z would stop it; the handler gives the
  // terminal back first, and continuing asks the host to take it again (SIGCONT).
  ::kill(0, SIGTSTP);
}

}  // namespace host::terminal
