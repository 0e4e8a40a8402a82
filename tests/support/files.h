// Files for tests: a fresh directory, what is in one, and whole files read and written.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

// A fresh, empty directory, /tmp/velq-LABEL-PID-N; the test removes it when done.
std::string temp_dir(const std::string& label = "test");

// The whole file as bytes; empty when it is missing or cannot be read (tests poll for files
// that appear later).
std::string read_file(const std::filesystem::path& path);

// The names in a directory, hidden ones included, sorted: what a run may have left behind.
std::vector<std::string> file_names(const std::filesystem::path& dir);

// Writes text as the whole file; throws when it cannot.
void write_file(const std::filesystem::path& path, const std::string& text);

}  // namespace testing_support
