#include "tests/support/run.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testing_support {

ChildOptions captured() {
  ChildOptions o;
  o.in = Stream::null();
  o.out = Stream::pipe();
  o.err = Stream::pipe();
  return o;
}

RunResult run(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildProcess child(argv, options);
  if (!child.started()) throw std::runtime_error(child.error());
  RunResult r;
  // Both pipes at once, so that a child filling one while the test waits on the other never stalls.
  pollfd fds[2] = {{child.out_pipe(), POLLIN, 0}, {child.err_pipe(), POLLIN, 0}};
  std::string* text[2] = {&r.out, &r.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        text[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;  // the end, or nothing more to be had
      }
    }
  }
  r.status = child.wait();
  return r;
}

std::string command_output(const std::string& command_line) {
  ChildOptions o;
  o.out = Stream::pipe();
  return run({"/bin/sh", "-c", command_line}, o).out;
}

}  // namespace testing_support
