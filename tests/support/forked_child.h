// Runs a piece of a test in a forked child: for limits that must not touch the test process
// (a file size limit standing in for a full disk) and for permission checks, which root skips
// unless the child gives up root first.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace testing_support {

struct ChildLimits {
  bool as_nobody = false;    // drop to uid/gid 65534 when running as root
  long max_file_bytes = -1;  // RLIMIT_FSIZE; writes past it fail with EFBIG
};

// The child's exit status (body's return value), or 128 + signal.
inline int in_child(const ChildLimits& limits, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (limits.max_file_bytes >= 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit r{static_cast<rlim_t>(limits.max_file_bytes), static_cast<rlim_t>(limits.max_file_bytes)};
      if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(90);
    }
    if (limits.as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(91);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testing_support
