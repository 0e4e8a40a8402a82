// A shell script that runs velquorinth as a user would in a terminal and records what the test
// checks: terminal settings before and after, the exit status, standard output, the pid. The
// shell names the terminal's title first ("shell"), as a prompt does.
// expect_clean_end checks how the session ended.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/files.h"

namespace velq_test {

class SessionScript {
 public:
  explicit SessionScript(const std::string& extra_env = "", const std::string& args = "")
      : dir_(testing_support::temp_dir("session")) {
    std::ostringstream s;
    s << "printf '\\033]2;shell\\033\\\\'\n"
      << "stty -g > " << path("before") << "\n"
      << "sh -c 'echo $$ > " << path("pid") << "; exec env VELQUORINTH_HOST=terminal " << extra_env << " "
      << VELQ_BINARY << " " << args << "' > " << path("out") << " 2> " << path("err") << "\n"
      << "echo $? > " << path("status.tmp") << "\n"
      << "stty -g > " << path("after") << "\n"
      << "mv " << path("status.tmp") << " " << path("status") << "\n"
      << "sleep 30\n";
    testing_support::write_file(path("run.sh"), s.str());
  }
  ~SessionScript() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string read(const std::string& name) const { return testing_support::read_file(path(name)); }
  // Waits for a file to appear; false after `timeout`.
  bool wait_for(const std::string& name, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(path(name))) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  bool program_running() const {
    const std::string pid = read("pid");
    return !pid.empty() && ::kill(std::stoi(pid), 0) == 0;
  }

 private:
  std::string dir_;
};

// The session ended as a user's should: the program left within `timeout` with its status 18
// and its farewell on standard output, and the terminal's settings are as they were before.
inline void expect_clean_end(const SessionScript& script, std::chrono::milliseconds timeout) {
  ASSERT_TRUE(script.wait_for("status", timeout)) << "the program did not end";
  EXPECT_EQ(script.read("status"), "18\n");
  EXPECT_EQ(script.read("out"), "velquorinth 1997\n\n");
  EXPECT_EQ(script.read("before"), script.read("after"));
  EXPECT_FALSE(script.read("before").empty());
}

}  // namespace velq_test
