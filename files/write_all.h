// The compiler's files: reading a source, replacing the generated file whole, writing to a
// descriptor. Each failure comes with its cause (e.g. "Is a directory").
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pic {

// The file's bytes; on failure nothing, and `error` says why.
std::optional<std::string> read_file(const std::string& path, std::string& error);

// Writes `text` to a temporary file beside `path` and renames it over `path`. On failure
// nothing is left behind, `path` is as it was, and `error` says why.
bool replace_file(const std::string& path, std::string_view text, std::string& error);

// Writes all of `text` to the descriptor; on failure `error` says why.
bool write_all(int fd, std::string_view text, std::string& error);

}  // namespace pic
