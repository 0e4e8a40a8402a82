// Reading a whole file that a user named, with a clear reason when it cannot be read.
#pragma once
#include <optional>
#include <string>

namespace files {

// The file's bytes; on failure nothing, and `error` says why (e.g. "Is a directory").
std::optional<std::string> read_whole_file(const std::string& path, std::string& error);

}  // namespace files
