// A program started in a child process for a test, never left behind: on every way out of the
// test it is killed and reaped, with the process group it leads where it made one.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/unique_fd.h"

namespace testing_support {

// Where one of the child's standard streams goes.
struct Stream {
  enum class Kind { inherit, null, file, pipe, fd, closed };
  Kind kind = Kind::inherit;
  std::string path;  // Kind::file
  int number = -1;   // Kind::fd

  // The test's own stream.
  static Stream inherit() { return {}; }
  static Stream null() { return {Kind::null, {}, -1}; }
  // Read as standard input; as standard output or error, created or truncated.
  static Stream file(std::string path) { return {Kind::file, std::move(path), -1}; }
  // Standard output or error: a pipe the test reads.
  static Stream pipe() { return {Kind::pipe, {}, -1}; }
  // A descriptor of the test's, such as a terminal.
  static Stream fd(int number) { return {Kind::fd, {}, number}; }
  // None: the child starts with the descriptor closed, as after `<&-` or `>&-`.
  static Stream closed() { return {Kind::closed, {}, -1}; }
};

enum class Grouping {
  none,     // stays in the test's process group
  group,    // a process group of its own, signalled and killed as a whole
  session,  // a session of its own (so no controlling terminal unless one is given)
};

struct ChildOptions {
  Stream in, out, err;
  // The environment: the test's, or exactly exact_env when set; then the names in unset taken
  // out, then each NAME=value of env added, replacing NAME.
  std::vector<std::string> env;
  std::vector<std::string> unset;
  std::optional<std::vector<std::string>> exact_env;
  Grouping grouping = Grouping::none;
  int controlling_terminal = -1;  // with Grouping::session: this terminal of the test's becomes its own
  std::vector<int> keep_fds;      // descriptors (3 and up) left open across exec at their numbers
  // How it is ended when the test is done with it: SIGTERM first and this long to go, then SIGKILL.
  std::chrono::milliseconds term_grace{0};
};

class ChildProcess {
 public:
  // Runs argv[0], looked up on PATH when it names no directory. When it cannot be started,
  // started() is false, error() says why and it counts as ended with status 127.
  explicit ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // To the child, or to its whole group where it made one.
  void signal(int sig) const;
  bool running();
  // The exit status, or 128 + the signal that ended it; nullopt while it runs past the time-out.
  std::optional<int> wait_for(std::chrono::milliseconds timeout);
  int wait();
  // The raw wait status (for WIFSIGNALED and the like) once it has ended.
  std::optional<int> wait_status() const { return status_; }

  // The test's end of the stdout or stderr pipe; -1 unless that stream is Stream::pipe().
  int out_pipe() const { return out_.get(); }
  // Closes the test's end of the stdout pipe: the child's writes to it fail (EPIPE), as with
  // `| true`.
  void close_out_pipe() { out_.reset(); }
  int err_pipe() const { return err_.get(); }

 private:
  void observe(bool block);

  pid_t pid_ = -1;
  bool group_ = false;
  bool reaped_ = false;
  std::chrono::milliseconds term_grace_{0};
  UniqueFd out_, err_;
  std::optional<int> status_;
  std::string error_;
};

// The exit status of a wait status: its code, or 128 + the signal that ended it.
int exit_code(int wait_status);

}  // namespace testing_support
