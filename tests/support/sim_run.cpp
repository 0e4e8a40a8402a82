#include "tests/support/sim_run.h"

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

std::string temp_dir() {
  static std::atomic<int> counter{0};
  const fs::path dir = fs::temp_directory_path() /
                       ("velq-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {

int spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<TraceLine> parse_trace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    TraceLine t;
    words >> t.frame >> t.kind;
    std::getline(words >> std::ws, t.text);
    lines.push_back(std::move(t));
  }
  return lines;
}

}  // namespace

SimResult run_sim(const SimRun& run) {
  const std::string dir = temp_dir();
  std::vector<std::string> argv{VELQ_SIM_PATH};
  if (!run.keys.empty()) {
    write_file(dir + "/keys", run.keys);
    argv.insert(argv.end(), {"--keys", dir + "/keys"});
  }
  if (run.trace) argv.insert(argv.end(), {"--trace", dir + "/trace"});
  for (auto f : run.dumps) argv.insert(argv.end(), {"--dump", std::to_string(f) + ":" + dir + "/dump" + std::to_string(f)});
  argv.insert(argv.end(), run.extra.begin(), run.extra.end());

  SimResult r;
  const std::string out = run.stdout_path.empty() ? dir + "/out" : run.stdout_path;
  r.status = spawn(argv, out, dir + "/err");
  if (run.stdout_path.empty()) r.out = read_file(out);
  r.err = read_file(dir + "/err");
  if (run.trace) r.trace = parse_trace(read_file(dir + "/trace"));
  for (auto f : run.dumps) {
    const std::string bytes = read_file(dir + "/dump" + std::to_string(f));
    std::vector<std::uint16_t> cells(bytes.size() / 2);
    for (std::size_t i = 0; i < cells.size(); ++i)
      cells[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    r.dumps[f] = std::move(cells);
  }
  fs::remove_all(dir);
  return r;
}

SimResult run_sim_args(const std::vector<std::string>& args) {
  SimRun run;
  run.trace = false;
  run.extra = args;
  return run_sim(run);
}

}  // namespace testing_support
