// Quoting what a user gave us in an error line: control bytes and bytes outside ASCII escaped
// as \xHH (so nothing reaches the terminal raw), and long input cut short.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// 'text' in single quotes; at most `limit` bytes of it are shown, then "...".
std::string quoted(std::string_view text, std::size_t limit = 80);

}  // namespace text
