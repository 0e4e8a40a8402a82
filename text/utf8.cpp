/*
 * Converts between UTF-8 bytes and code points. Decoding takes one sequence at a time and stops at
 * the first malformed one, keeping what came before; encoding checks nothing, so the caller must
 * pass a valid code point.
 */
#include "text/utf8.h"

namespace utf8 {

Decoded decode(std::string_view line) {
  Decoded out;
  std::size_t i = 0;
  while (i < line.size()) {
    const auto b = static_cast<unsigned char>(line[i]);
    int extra = 0;
    char32_t c = 0;
    // The smallest value that needs this sequence length: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    char32_t min = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      out.bad_at = out.chars.size() + 1;
      return out;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= line.size()) {
        out.bad_at = out.chars.size() + 1;
        return out;
      }
      const auto cont = static_cast<unsigned char>(line[i + k]);
      if ((cont & 0xC0) != 0x80) {
        out.bad_at = out.chars.size() + 1;
        return out;
      }
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      c = c << 6 | (cont & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (c < min || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out.bad_at = out.chars.size() + 1;
      return out;
    }
    out.chars.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The shift binds tighter than the or: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace utf8
