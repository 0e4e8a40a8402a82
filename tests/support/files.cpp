/*
 * Whole-file and scratch-directory helpers for tests, moving contents as raw bytes with no newline
 * translation.
 */
#include "tests/support/files.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

std::string temp_dir(const std::string& label) {
  static std::atomic<int> counter{0};
  // The pid separates test processes running at once and the counter separates calls within one.
  const fs::path dir = fs::temp_directory_path() /
                       ("velq-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Pids are reused, so an earlier process may have left this very name behind with files in it.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> file_names(const fs::path& dir) {
  std::vector<std::string> names;
  // Directory iteration has no set order; the sort below makes lists comparable.
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testing_support
