// A program on a pseudo-terminal of its own, as its controlling terminal: what it draws there read
// with time-outs, its standard output on a pipe (or the terminal), standard error to /dev/null.
#pragma once
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/unique_fd.h"

namespace testing_support {

struct PtyOptions {
  int columns = 80, rows = 25;
  std::vector<std::string> env;     // NAME=value added to the environment
  bool stdout_to_tty = false;       // else a pipe the test reads
  bool stdout_reader_gone = false;  // the pipe's read end closed at once, as by `| true`
  bool close_stdin_stdout = false;  // started with `<&- >&-` (the terminal stays controlling)
};

class PtyChild {
 public:
  // Throws when the terminal cannot be made or the program cannot be started.
  PtyChild(const std::vector<std::string>& argv, const PtyOptions& options);

  // Reads terminal output until `needle` shows up after `from` (an offset into output());
  // returns its offset, or nullopt after `timeout`.
  std::optional<std::size_t> read_until(const std::string& needle, std::chrono::milliseconds timeout,
                                        std::size_t from = 0);
  // Reads whatever comes within `duration`.
  void read_for(std::chrono::milliseconds duration);
  void send(const std::string& bytes);
  void resize(int columns, int rows);
  void signal(int sig);
  // Closes the terminal's master side, as a dropped ssh connection does.
  void hang_up();
  pid_t pid() const { return child_->pid(); }
  // Waits for the exit, reading output meanwhile; the wait status, or nullopt on time-out.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  bool running();

  const std::string& output() const { return output_; }
  std::string stdout_text();                     // what came on the stdout pipe
  int slave_fd() const { return slave_.get(); }  // held open to compare terminal settings
  // The terminal's settings before the program started, to compare with those it leaves.
  const termios& initial_settings() const { return initial_; }

 private:
  bool pump(std::chrono::milliseconds timeout);

  UniqueFd master_, slave_;
  termios initial_{};
  std::optional<ChildProcess> child_;  // last: ended before the terminal closes
  bool stdout_open_ = false;
  std::string output_, stdout_;
};

}  // namespace testing_support
