// Files for tests: a fresh directory, and whole files read and written.
#pragma once
#include <filesystem>
#include <string>

namespace testing_support {

// A fresh, empty directory, /tmp/velq-LABEL-PID-N; the test removes it when done.
std::string temp_dir(const std::string& label = "test");

// The whole file as bytes; empty when it is missing or cannot be read (tests poll for files
// that appear later).
std::string read_file(const std::filesystem::path& path);

// Writes text as the whole file; throws when it cannot.
void write_file(const std::filesystem::path& path, const std::string& text);

}  // namespace testing_support
