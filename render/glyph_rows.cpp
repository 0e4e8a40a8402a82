/*
 * Widens the font's 8-pixel lines to 9-pixel masks. Both tables are built on the first call, and
 * later calls just pick one.
 */
#include "render/glyph_rows.h"

namespace render {

namespace {

GlyphRows make_rows(bool line_graphics) {
  GlyphRows rows{};
  for (int code = 0; code < 256; ++code) {
    const bool repeat = line_graphics && code >= 0xC0 && code <= 0xDF;
    for (int line = 0; line < GLYPH_LINES; ++line) {
      const unsigned bits = font_glyphs[code][line];
      // A line of 0x01 becomes 0x003 with the repeat and 0x002 without.
      rows[code][line] = static_cast<std::uint16_t>(bits << 1 | (repeat ? (bits & 1) : 0));
    }
  }
  return rows;
}

}  // namespace

const GlyphRows& glyph_rows(bool line_graphics) {
  static const GlyphRows plain = make_rows(false);
  static const GlyphRows graphics = make_rows(true);
  return line_graphics ? graphics : plain;
}

}  // namespace render
