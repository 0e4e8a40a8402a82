// The 8x16 code page 437 font, embedded at build time: 16 rows a glyph, top row first,
// the most significant bit the leftmost pixel.
#pragma once
#include <array>
#include <cstdint>

namespace render {

inline constexpr int GLYPH_LINES = 16;
using Glyph = std::array<std::uint8_t, GLYPH_LINES>;

extern const std::array<Glyph, 256> font_glyphs;

}  // namespace render
