// How often a sequence occurs in what a session wrote to the terminal: pushes and pops of its
// keyboard flags and title must pair up.
#pragma once
#include <cstddef>
#include <string>

namespace velq_test {

// Occurrences of `needle` in `text`, overlapping ones included.
inline std::size_t count(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace velq_test
