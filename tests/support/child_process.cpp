#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/path_lookup.h"

extern char** environ;

namespace testing_support {

namespace {

std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> environment(const ChildOptions& o) {
  std::vector<std::string> env;
  if (o.exact_env) {
    env = *o.exact_env;
  } else {
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  }
  const auto drop = [&](const std::string& name) {
    std::erase_if(env, [&](const std::string& entry) { return name_of(entry) == name; });
  };
  for (const auto& name : o.unset) drop(name);
  for (const auto& entry : o.env) {
    drop(name_of(entry));
    env.push_back(entry);
  }
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// A source that stands for a stream the child closes.
constexpr int CLOSED = -2;

// The descriptor the child's stream `target` (0, 1, 2) is made from; -1 to leave it as it is,
// CLOSED to close it. What it opens is kept in `opened`, what the test keeps of a pipe in
// `test_end`.
int source(const Stream& s, int target, UniqueFd& opened, UniqueFd& test_end) {
  switch (s.kind) {
    case Stream::Kind::inherit:
      return -1;
    case Stream::Kind::closed:
      return CLOSED;
    case Stream::Kind::null:
    case Stream::Kind::file: {
      const std::string path = s.kind == Stream::Kind::null ? "/dev/null" : s.path;
      const int flags = target == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
      opened.reset(::open(path.c_str(), flags | O_CLOEXEC, 0644));
      if (!opened) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
      return opened.get();
    }
    case Stream::Kind::pipe: {
      if (target == 0) throw std::invalid_argument("standard input cannot be a pipe the test reads");
      Pipe p = make_pipe();
      test_end = std::move(p.read);
      opened = std::move(p.write);
      return opened.get();
    }
    case Stream::Kind::fd:
      return s.number;
  }
  return -1;
}

// What the child does between fork and exec: only async-signal-safe calls, on what the parent
// prepared. A failure is reported through `report` as an errno.
[[noreturn]] void become(const char* path, char* const* argv, char* const* envp, const ChildOptions& o,
                         const std::array<int, 3>& sources, int report) {
  const auto fail = [report]() {
    const int e = errno;
    [[maybe_unused]] const ssize_t n = ::write(report, &e, sizeof e);
    ::_exit(127);
  };
  if (o.grouping == Grouping::session) {
    if (::setsid() < 0) fail();
    if (o.controlling_terminal >= 0 && ::ioctl(o.controlling_terminal, TIOCSCTTY, 0) < 0) fail();
  } else if (o.grouping == Grouping::group) {
    if (::setpgid(0, 0) < 0) fail();
  }
  // Out of the way of 0-2 first, so that no dup2 overwrites a source still to be used.
  std::array<int, 3> moved{-1, -1, -1};
  for (int i = 0; i < 3; ++i)
    if (sources[i] >= 0 && (moved[i] = ::fcntl(sources[i], F_DUPFD_CLOEXEC, 3)) < 0) fail();
  for (int i = 0; i < 3; ++i)
    if (moved[i] >= 0 && ::dup2(moved[i], i) < 0) fail();
  for (int i = 0; i < 3; ++i)
    if (sources[i] == CLOSED) ::close(i);
  for (const int fd : o.keep_fds)
    if (::fcntl(fd, F_SETFD, 0) < 0) fail();
  ::execve(path, argv, envp);
  fail();
  ::_exit(127);
}

// The wait status waitid's report stands for.
int wait_status_of(const siginfo_t& info) {
  switch (info.si_code) {
    case CLD_EXITED:
      return W_EXITCODE(info.si_status, 0);
    case CLD_DUMPED:
      return W_EXITCODE(0, info.si_status) | WCOREFLAG;
    default:
      return W_EXITCODE(0, info.si_status);
  }
}

}  // namespace

int exit_code(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options)
    : group_(options.grouping != Grouping::none), term_grace_(options.term_grace) {
  if (argv.empty()) throw std::invalid_argument("a child needs a program to run");
  for (const int fd : options.keep_fds)
    if (fd < 3) throw std::invalid_argument("keep_fds are for descriptors 3 and up");
  std::string path = argv[0];
  if (path.find('/') == std::string::npos) {
    const auto found = find_on_path(path);
    if (!found) {
      error_ = argv[0] + ": not found on PATH";
      status_ = W_EXITCODE(127, 0);
      return;
    }
    path = *found;
  }
  std::vector<std::string> args = argv, env = environment(options);
  const std::vector<char*> arg_pointers = pointers(args), env_pointers = pointers(env);
  std::array<UniqueFd, 3> opened;
  UniqueFd no_pipe;
  const std::array<int, 3> sources = {source(options.in, 0, opened[0], no_pipe),
                                      source(options.out, 1, opened[1], out_),
                                      source(options.err, 2, opened[2], err_)};
  Pipe report = make_pipe();

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0)
    become(path.c_str(), arg_pointers.data(), env_pointers.data(), options, sources, report.write.get());

  // The report pipe closes on exec; an errno on it means the child never got there.
  report.write.reset();
  for (auto& fd : opened) fd.reset();
  int e = 0;
  ssize_t n;
  while ((n = ::read(report.read.get(), &e, sizeof e)) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof e)) {
    error_ = "cannot start " + argv[0] + ": " + std::strerror(e);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
    reaped_ = true;
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || reaped_) return;
  try {
    observe(false);
    if (!status_ && term_grace_.count() > 0) {
      signal(SIGTERM);
      wait_for(term_grace_);
    }
  } catch (const std::exception&) {
    // Killed below all the same.
  }
  // An ended leader is still a zombie here, so its group's id cannot have been reused.
  if (group_) {
    ::kill(-pid_, SIGKILL);
  } else if (!status_) {
    ::kill(pid_, SIGKILL);
  }
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void ChildProcess::signal(int sig) const {
  if (pid_ <= 0 || reaped_) return;
  ::kill(group_ ? -pid_ : pid_, sig);
}

// Notes the end without reaping, so the group stays the child's until the destructor.
void ChildProcess::observe(bool block) {
  if (status_ || pid_ <= 0) return;
  siginfo_t info{};
  const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, flags) != 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("waitid: ") + std::strerror(errno));
  }
  if (info.si_pid == pid_) status_ = wait_status_of(info);
}

bool ChildProcess::running() {
  observe(false);
  return !status_;
}

std::optional<int> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (observe(false); !status_; observe(false)) {
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return exit_code(*status_);
}

int ChildProcess::wait() {
  observe(true);
  return exit_code(*status_);
}

}  // namespace testing_support
