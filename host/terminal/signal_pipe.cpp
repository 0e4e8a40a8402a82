/*
 * Turns asynchronous signals into flags for ordinary code: the handler writes one byte per signal
 * to a pipe, and take() empties the pipe and merges repeats. The pipe and the previous handlers
 * are globals, as a handler receives no object, so only one SignalPipe may exist at a time.
 */
#include "host/terminal/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

namespace host::terminal {

namespace {

int g_pipe[2] = {-1, -1};

struct Handled {
  int signal;
  char byte;
};
constexpr std::array<Handled, 5> handled = {{
    {SIGWINCH, 'w'}, {SIGTERM, 'e'}, {SIGHUP, 'e'}, {SIGINT, 'e'}, {SIGCONT, 'c'}}};
std::array<struct sigaction, handled.size()> g_previous{};

void on_signal(int sig) {
  // write() may change errno, which the interrupted code may be about to read.
  const int saved_errno = errno;
  for (const Handled& h : handled) {
    if (h.signal == sig) {
      const ssize_t ignored = ::write(g_pipe[1], &h.byte, 1);  // full pipe: a wake-up is pending anyway
      (void)ignored;
    }
  }
  errno = saved_errno;
}

}  // namespace

SignalPipe::SignalPipe() {
  // Non-blocking, so a full pipe cannot hang the handler and take() stops once the pipe is empty.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < handled.size(); ++i) ::sigaction(handled[i].signal, &sa, &g_previous[i]);
}

SignalPipe::~SignalPipe() {
  // Handlers go back before the descriptors close, so on_signal is not left installed with a
  // closed pipe.
  for (std::size_t i = 0; i < handled.size(); ++i) ::sigaction(handled[i].signal, &g_previous[i], nullptr);
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

int SignalPipe::fd() const { return g_pipe[0]; }

PendingSignals SignalPipe::take() {
  PendingSignals p;
  char buf[64];
  for (;;) {
    const ssize_t n = ::read(g_pipe[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      p.resized |= buf[i] == 'w';
      p.end_requested |= buf[i] == 'e';
      p.continued |= buf[i] == 'c';
    }
  }
  return p;
}

}  // namespace host::terminal
