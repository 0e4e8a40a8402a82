// The real binary on a pseudo-terminal for session tests: its terminal output read with
// time-outs, its standard output on a pipe, always killed and reaped at the end.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace velq_test {

struct ChildOptions {
  int columns = 80, rows = 25;
  std::vector<std::string> env;  // NAME=value added to the environment
  bool stdout_to_tty = false;    // else a pipe the test reads
};

class PtyChild {
 public:
  PtyChild(const std::vector<std::string>& argv, const ChildOptions& options);
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Reads terminal output until `needle` shows up after `from` (an offset into output());
  // returns its offset, or nullopt after `timeout`.
  std::optional<std::size_t> read_until(const std::string& needle, std::chrono::milliseconds timeout,
                                        std::size_t from = 0);
  // Reads whatever comes within `duration`.
  void read_for(std::chrono::milliseconds duration);
  void send(const std::string& bytes);
  void resize(int columns, int rows);
  void signal(int sig);
  // Waits for the exit, reading output meanwhile; the wait status, or nullopt on time-out.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  bool running();

  const std::string& output() const { return output_; }
  std::string stdout_text();  // what came on the stdout pipe
  int slave_fd() const { return slave_; }  // held open to compare terminal settings
  // The terminal's settings as the child was started on them.
  const termios& initial_settings() const { return initial_; }

 private:
  bool pump(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int master_ = -1, slave_ = -1, stdout_read_ = -1;
  std::string output_, stdout_;
  std::optional<int> status_;
  termios initial_{};
};

}  // namespace velq_test
