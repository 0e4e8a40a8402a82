/*
 * Runs a program in its own session on a pseudo-terminal and gathers what it writes. All reading
 * goes through pump(), which appends terminal bytes to output_ and pipe bytes to stdout_; the
 * waiting methods are loops around it that differ in when they stop, so each of them collects both
 * streams. Nothing is read between calls, so a child that writes a lot can block until the test
 * calls one of them.
 */
#include "tests/support/pty_child.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace testing_support {

PtyChild::PtyChild(const std::vector<std::string>& argv, const PtyOptions& options) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options.columns);
  ws.ws_row = static_cast<unsigned short>(options.rows);
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  // Owned from here on, so the throws below close both ends.
  master_.reset(master);
  slave_.reset(slave);
  ::fcntl(master, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave, F_SETFD, FD_CLOEXEC);
  if (::tcgetattr(slave, &initial_) != 0) throw std::runtime_error("tcgetattr failed");

  ChildOptions o;
  o.in = options.close_stdin_stdout ? Stream::closed() : Stream::fd(slave);
  o.out = options.close_stdin_stdout ? Stream::closed()
          : options.stdout_to_tty    ? Stream::fd(slave)
                                     : Stream::pipe();
  o.err = Stream::null();
  o.env = options.env;
  o.grouping = Grouping::session;
  o.controlling_terminal = slave;
  child_.emplace(argv, o);
  if (!child_->started()) throw std::runtime_error(child_->error());
  // With the reader gone there is no pipe end left to poll, so pump() must skip it from the start.
  stdout_open_ = o.out.kind == Stream::Kind::pipe && !options.stdout_reader_gone;
  if (options.stdout_reader_gone) child_->close_out_pipe();
  ::fcntl(master, F_SETFL, O_NONBLOCK);
}

bool PtyChild::pump(std::chrono::milliseconds timeout) {
  // poll ignores a negative descriptor and leaves its revents at 0, which switches off the pipe's
  // slot, or the terminal's after hang_up().
  pollfd fds[2] = {{master_.get(), POLLIN, 0}, {stdout_open_ ? child_->out_pipe() : -1, POLLIN, 0}};
  const int r = ::poll(fds, 2, static_cast<int>(timeout.count()));
  if (r <= 0) return false;
  char buf[65536];
  bool got = false;
  if ((fds[0].revents & POLLIN) != 0) {
    const ssize_t n = ::read(master_.get(), buf, sizeof buf);
    if (n > 0) {
      output_.append(buf, static_cast<std::size_t>(n));
      got = true;
    }
  }
  // When the last writer closes an empty pipe, poll may report POLLHUP without POLLIN. The read
  // then returns 0 and the pipe is dropped; kept in the set, it would make every later poll return
  // at once.
  if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
    const ssize_t n = ::read(fds[1].fd, buf, sizeof buf);
    if (n > 0) {
      stdout_.append(buf, static_cast<std::size_t>(n));
      got = true;
    } else {
      stdout_open_ = false;
    }
  }
  return got;
}

std::optional<std::size_t> PtyChild::read_until(const std::string& needle, std::chrono::milliseconds timeout,
                                                std::size_t from) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Searching before reading finds text that an earlier call already gathered. The search
    // restarts at from each time, so a needle split over two reads, "rea" then "dy", is still
    // found.
    const std::size_t at = output_.find(needle, from);
    if (at != std::string::npos) return at;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pump(std::min(left, std::chrono::milliseconds(50)));
  }
}

void PtyChild::read_for(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) pump(std::chrono::milliseconds(10));
}

void PtyChild::send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(master_.get(), bytes.data() + done, bytes.size() - done);
    // The master is non-blocking, so a full terminal input queue gives EAGAIN and the write is
    // tried again.
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    // Other failures drop the remaining bytes silently, as when sending after hang_up().
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

void PtyChild::resize(int columns, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_.get(), TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the foreground
}

void PtyChild::signal(int sig) { child_->signal(sig); }

void PtyChild::hang_up() { master_.reset(); }

bool PtyChild::running() { return child_->running(); }

std::optional<int> PtyChild::wait_exit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Pumping while waiting keeps the child from blocking on a full terminal or pipe, which would
  // stop it from ever exiting.
  while (running()) {
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    pump(std::chrono::milliseconds(10));
  }
  // Output written just before the exit may still be buffered, so read on until a round brings
  // nothing.
  while (pump(std::chrono::milliseconds(20))) {
  }
  // This is the raw status: an exit with 3 comes back as 768, which exit_code() turns into 3.
  return child_->wait_status();
}

std::string PtyChild::stdout_text() {
  // Ends at the pipe's end or after 20 ms of silence, so a child still running yields only what
  // has come so far.
  while (stdout_open_ && pump(std::chrono::milliseconds(20))) {
  }
  return stdout_;
}

}  // namespace testing_support
