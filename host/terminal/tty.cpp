#include "host/terminal/tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::terminal {

namespace {

// Everything a signal handler needs to give the terminal back, without allocating.
struct RestoreState {
  int fd = -1;
  termios saved{};
  char sequence[96] = {};
  std::size_t length = 0;
  volatile std::sig_atomic_t active = 0;
};
RestoreState g_restore;

constexpr const char* enter_sequence =
    "\x1b[?1049h"   // alternate screen
    "\x1b[?25l"     // cursor hidden
    "\x1b[?1004h"   // focus reports, so keys are let go when focus moves away
    "\x1b[?u"       // keyboard protocol query ...
    "\x1b[c";       // ... answered before the primary device attributes where supported
constexpr const char* reenter_sequence = "\x1b[?1049h\x1b[?25l\x1b[?1004h";
constexpr const char* leave_sequence =
    "\x1b[?2026l"   // synchronized output off, in case a frame was cut short
    "\x1b[0m"       // colours
    "\x1b[?1004l"
    "\x1b[?25h"     // cursor
    "\x1b[?1049l";  // the screen as it was
constexpr const char* pop_flags = "\x1b[<u";
// Disambiguate (1), report event types (2), all keys as escape codes (8).
constexpr const char* push_flags = "\x1b[>11u";

void set_sequence(bool with_pop) {
  std::string s = with_pop ? std::string(pop_flags) + leave_sequence : std::string(leave_sequence);
  const std::size_t n = std::min(s.size(), sizeof g_restore.sequence);
  std::memcpy(g_restore.sequence, s.data(), n);
  g_restore.length = n;
}

// Async-signal-safe.
void restore_now() {
  if (g_restore.active == 0) return;
  g_restore.active = 0;
  const char* p = g_restore.sequence;
  std::size_t left = g_restore.length;
  while (left > 0) {
    const ssize_t w = ::write(g_restore.fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  ::tcsetattr(g_restore.fd, TCSAFLUSH, &g_restore.saved);
}

constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};

void on_crash(int sig) {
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
  ::raise(SIGTSTP);  // stops here until SIGCONT
  struct sigaction sa{};
  sa.sa_handler = on_stop;
  sa.sa_flags = SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTSTP, &sa, nullptr);
  // The host sets the terminal up again on SIGCONT.
  errno = saved_errno;
}

void at_exit() { restore_now(); }

void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_crash;
  sa.sa_flags = SA_NODEFER | SA_RESETHAND;
  for (const int sig : crash_signals) ::sigaction(sig, &sa, nullptr);
  sa.sa_handler = on_stop;
  sa.sa_flags = SA_NODEFER;
  ::sigaction(SIGTSTP, &sa, nullptr);
  std::atexit(at_exit);
}

}  // namespace

bool Tty::available() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::isatty(fd) != 0;
  ::close(fd);
  return ok;
}

Tty::Tty() {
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
  set_sequence(false);
  install_handlers();
  apply_raw();
  write_all(enter_sequence);
  g_restore.active = 1;
}

void Tty::reenter() {
  apply_raw();
  write_all(reenter_sequence);
  if (flags_pushed_) write_all(push_flags);
  g_restore.active = 1;
}

void Tty::apply_raw() {
  termios raw = g_restore.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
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
  write_all(push_flags);
  flags_pushed_ = true;
  set_sequence(true);
}

void Tty::restore() { restore_now(); }

}  // namespace host::terminal
