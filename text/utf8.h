// UTF-8: encoding one character, and a validating decode of a line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace utf8 {

struct Decoded {
  std::vector<char32_t> chars;
  // When the text holds a malformed sequence (a bad lead or continuation byte, a cut-off
  // sequence, an overlong form, a surrogate, a value past U+10FFFF): the 1-based character
  // position where it starts; the characters before it are in `chars`. 0 when all is well.
  std::size_t bad_at = 0;
};

Decoded decode(std::string_view text);
void append(std::string& out, char32_t c);

}  // namespace utf8
