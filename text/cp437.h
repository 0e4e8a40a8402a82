// Code page 437: every code is a glyph, codes below 0x20 and 0x7F included.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

namespace cp437 {

// The Unicode character that shows the glyph of each code; code 0 shows as a blank (U+0020).
extern const std::array<char32_t, 256> to_unicode;

// The code whose glyph a Unicode character stands for; U+0020 gives 0x20.
std::optional<std::uint8_t> from_unicode(char32_t c);

}  // namespace cp437
