/*
 * Runs a program on a pseudo-terminal and collects what it writes. The reading is done in pump(),
 * which appends to output_ and stdout_; the waiting methods call it in short slices until their
 * condition or deadline is met. status_ is set once running() has reaped the child, and from then
 * on the destructor leaves that pid alone, since the system may have given it to another process.
 */
#include "tests/terminal/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace velq_test {

PtyChild::PtyChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(options.columns);
  ws.ws_row = static_cast<unsigned short>(options.rows);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  ::tcgetattr(slave_, &initial_);  // before the child can change them
  int out[2] = {-1, -1};
  if (!options.stdout_to_tty && ::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(options.stdout_to_tty ? slave_ : out[1], 1);
    const int err = ::open("/dev/null", O_WRONLY);
    ::dup2(err, 2);
    // putenv keeps the pointer, not a copy; the strings stay valid because the child has its own
    // copy of options until execv.
    for (const auto& e : options.env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (!options.stdout_to_tty) {
    ::close(out[1]);
    stdout_read_ = out[0];
  }
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
}

PtyChild::~PtyChild() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    int s = 0;
    ::waitpid(pid_, &s, 0);
  }
  for (int fd : {master_, slave_, stdout_read_}) {
    if (fd >= 0) ::close(fd);
  }
}

bool PtyChild::pump(std::chrono::milliseconds timeout) {
  // With stdout_to_tty, or after end of file, stdout_read_ is -1; poll skips a negative descriptor
  // and reports no events for it.
  pollfd fds[2] = {{master_, POLLIN, 0}, {stdout_read_, POLLIN, 0}};
  const int r = ::poll(fds, 2, static_cast<int>(timeout.count()));
  if (r <= 0) return false;
  char buf[65536];
  bool got = false;
  if ((fds[0].revents & POLLIN) != 0) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      output_.append(buf, static_cast<std::size_t>(n));
      got = true;
    }
  }
  // A hangup without data counts too: read then gives 0 and the pipe is closed here. Left open, it
  // would make each later poll return at once.
  if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
    const ssize_t n = ::read(stdout_read_, buf, sizeof buf);
    if (n > 0) {
      stdout_.append(buf, static_cast<std::size_t>(n));
      got = true;
    } else {
      ::close(stdout_read_);
      stdout_read_ = -1;
    }
  }
  return got;
}

std::optional<std::size_t> PtyChild::read_until(const std::string& needle, std::chrono::milliseconds timeout,
                                                std::size_t from) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Searches again from the same offset after each read, so a needle split between two reads is
    // still found. Text already collected is looked at before the deadline, so a zero timeout can
    // succeed.
    const std::size_t at = output_.find(needle, from);
    if (at != std::string::npos) return at;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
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
    const ssize_t w = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

void PtyChild::resize(int columns, int rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the foreground
}

void PtyChild::signal(int sig) { ::kill(pid_, sig); }

bool PtyChild::running() {
  if (status_) return false;
  int s = 0;
  if (::waitpid(pid_, &s, WNOHANG) == pid_) status_ = s;
  return !status_;
}

std::optional<int> PtyChild::wait_exit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Reading while waiting matters: a child blocked on a full terminal or pipe buffer would never
  // reach its exit.
  while (running()) {
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    pump(std::chrono::milliseconds(10));
  }
  // Output written just before the exit may still be unread, so this goes on until a pump brings
  // nothing.
  while (pump(std::chrono::milliseconds(20))) {
  }
  return status_;
}

std::string PtyChild::stdout_text() {
  // Ends at end of file or at the first pump that brings nothing, so for a child still running
  // this is only the text so far.
  while (stdout_read_ >= 0 && pump(std::chrono::milliseconds(20))) {
  }
  return stdout_;
}

}  // namespace velq_test
