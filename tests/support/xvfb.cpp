/*
 * Starts a private X server and learns its display number through a pipe whose write end the
 * server inherits. The constructor either fills display_ or leaves it empty and sets error_. The
 * server's log goes into log_dir_, made before the launch and removed only after server_ is gone.
 */
#include "tests/support/xvfb.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/unique_fd.h"

namespace testing_support {

using namespace std::chrono_literals;

Xvfb::Xvfb(const std::string& screen, std::chrono::milliseconds start_timeout) : log_dir_(temp_dir("xvfb")) {
  Pipe number = make_pipe();
  ChildOptions o;
  o.in = Stream::null();
  o.out = Stream::null();
  o.err = Stream::file(log_dir_ + "/log");
  o.grouping = Grouping::group;
  o.keep_fds = {number.write.get()};
  o.term_grace = 5s;
  server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(number.write.get()),
                                           "-screen", "0", screen, "-nolisten", "tcp"},
                  o);
  // With our write end closed, a server that dies leaves no writer, so the read below gets end of
  // file instead of running to the time-out.
  number.write.reset();
  if (!server_->started()) {
    error_ = server_->error();
    return;
  }
  // The server writes the display number and a line feed once it accepts clients.
  std::string text;
  pollfd p{number.read.get(), POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + start_timeout;
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    // Waits in slices of 200 ms so that the deadline is checked again even when nothing arrives.
    if (::poll(&p, 1, 200) <= 0) continue;
    char buf[32];
    const ssize_t n = ::read(p.fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  // Digits without a line feed may be cut short, so they count as a failure; "99" and a line feed
  // give ":99".
  if (text.find('\n') == std::string::npos || text.substr(0, text.find('\n')).empty()) {
    error_ = "Xvfb gave no display number within " + std::to_string(start_timeout.count()) +
             " ms: " + read_file(log_dir_ + "/log");
    return;
  }
  display_ = ":" + text.substr(0, text.find('\n'));
}

Xvfb::~Xvfb() {
  server_.reset();
  std::error_code ec;
  std::filesystem::remove_all(log_dir_, ec);
}

bool Xvfb::kill() {
  if (!server_) return false;
  server_->signal(SIGKILL);
  return server_->wait_for(std::chrono::seconds(5)).has_value();
}

}  // namespace testing_support
