// Writing all of a buffer to a descriptor, through short writes and interruptions.
#pragma once
#include <string>
#include <string_view>

namespace files {

// Writes all of `bytes` to the descriptor; on failure `error` says why (e.g. "No space left on
// device").
bool write_all(int fd, std::string_view bytes, std::string& error);

}  // namespace files
