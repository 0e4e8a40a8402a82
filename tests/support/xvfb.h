// An X server of a test's own: Xvfb on a display number it picks itself (-displayfd), never a
// fixed one. When the test is done it is asked to leave with SIGTERM, and killed after 5 s.
#pragma once
#include <chrono>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace testing_support {

class Xvfb {
 public:
  // screen: WIDTHxHEIGHTxDEPTH of screen 0. Waits up to start_timeout for the server to say
  // which display it took.
  Xvfb(const std::string& screen, std::chrono::milliseconds start_timeout);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", or empty when it did not start; then error() says why.
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }
  // The server's process (0 when it did not start), to count its wake-ups.
  pid_t pid() const { return server_ ? server_->pid() : 0; }
  // Ends the server at once with SIGKILL, as a crash would; true once it is gone.
  bool kill();

 private:
  std::string log_dir_;
  std::optional<ChildProcess> server_;
  std::string display_, error_;
};

}  // namespace testing_support
