// Just enough UTF-8 for the picture sources: decoding a line into characters, encoding one.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pic {

struct DecodedLine {
  std::vector<char32_t> chars;
  // When the line holds a malformed sequence: the 1-based character position where it starts
  // (the characters before it are in `chars`).
  std::size_t bad_at = 0;
};

DecodedLine decode_utf8(std::string_view line);
void append_utf8(std::string& out, char32_t c);

}  // namespace pic
