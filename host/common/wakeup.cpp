#include "host/common/wakeup.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

namespace host {

namespace {

enum What { END, RESIZED, CONTINUED };

struct Caught {
  int signal;
  What what;
};
constexpr std::array<Caught, 5> caught = {
    {{SIGINT, END}, {SIGTERM, END}, {SIGHUP, END}, {SIGWINCH, RESIZED}, {SIGCONT, CONTINUED}}};

// What the handlers need, without allocating; lock-free atomics are safe in a handler.
std::atomic<int> g_write_fd{-1};
std::array<std::atomic<bool>, 3> g_seen{};
std::array<struct sigaction, caught.size()> g_previous{};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void write_byte(int fd) {
  const char byte = 1;
  const int saved = errno;
  // A full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  errno = saved;
}

void on_signal(int sig) {
  for (const Caught& c : caught) {
    if (c.signal == sig) g_seen[c.what] = true;
  }
  const int fd = g_write_fd.load();
  if (fd >= 0) write_byte(fd);
}

}  // namespace

Wakeup::Wakeup(Signals signals) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  read_fd_ = fds[0];
  write_fd_ = fds[1];
  if (signals == Signals::Left) return;
  int none = -1;
  if (!g_write_fd.compare_exchange_strong(none, write_fd_)) {
    ::close(read_fd_);
    ::close(write_fd_);
    throw std::logic_error("the signals are caught by another wake-up already");
  }
  catches_ = true;
  for (std::atomic<bool>& s : g_seen) s = false;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  // Calls under way go on; the sleep wakes through the descriptor, not through EINTR.
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < caught.size(); ++i) ::sigaction(caught[i].signal, &sa, &g_previous[i]);
}

Wakeup::~Wakeup() {
  if (catches_) {
    for (std::size_t i = 0; i < caught.size(); ++i) ::sigaction(caught[i].signal, &g_previous[i], nullptr);
    g_write_fd = -1;
  }
  ::close(read_fd_);
  ::close(write_fd_);
}

void Wakeup::notify() const { write_byte(write_fd_); }

SignalsSeen Wakeup::take() const {
  char buf[64];
  for (;;) {
    const ssize_t n = ::read(read_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < static_cast<ssize_t>(sizeof buf)) break;
  }
  // After the descriptor is empty: a signal that comes now leaves a byte for the next take.
  SignalsSeen s;
  if (catches_) {
    s.end = g_seen[END].exchange(false);
    s.resized = g_seen[RESIZED].exchange(false);
    s.continued = g_seen[CONTINUED].exchange(false);
  }
  return s;
}

}  // namespace host
