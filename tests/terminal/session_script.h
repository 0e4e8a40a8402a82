// A shell script that runs velquorinth as a user would in a terminal and records what the test
// checks: terminal settings before and after, the exit status, standard output, the pid.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace velq_test {

class SessionScript {
 public:
  explicit SessionScript(const std::string& extra_env = "") {
    char tmpl[] = "/tmp/velq-session-XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    std::ofstream s(path("run.sh"));
    s << "stty -g > " << path("before") << "\n"
      << "sh -c 'echo $$ > " << path("pid") << "; exec env VELQUORINTH_HOST=terminal " << extra_env << " "
      << VELQ_BINARY << "' > " << path("out") << " 2> " << path("err") << "\n"
      << "echo $? > " << path("status.tmp") << "\n"
      << "stty -g > " << path("after") << "\n"
      << "mv " << path("status.tmp") << " " << path("status") << "\n"
      << "sleep 30\n";
  }
  ~SessionScript() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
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

// Runs a command line, returns its standard output.
inline std::string command_output(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace velq_test
