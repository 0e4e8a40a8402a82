// Each glyph line as the 9 pixels a cell shows: bit 8 the leftmost pixel, bit 0 the ninth.
#pragma once
#include <array>
#include <cstdint>

#include "render/font.h"

namespace render {

using GlyphRows = std::array<std::array<std::uint16_t, GLYPH_LINES>, 256>;

// With line graphics on, the ninth column repeats the eighth for codes 0xC0-0xDF; otherwise
// (and for every other code) it is background.
const GlyphRows& glyph_rows(bool line_graphics);

}  // namespace render
