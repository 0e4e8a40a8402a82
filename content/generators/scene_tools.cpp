/*
 * Turns a drawn canvas into text cells and lets a scene touch those cells up by hand. Quantising
 * comes first and returns the grid; strokes and captions then overwrite single cells of it, while
 * the colour mapping works on paints alone.
 */
#include "content/generators/scene_tools.h"

#include <stdexcept>
#include <string>

#include "content/generators/cleanup.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace blockgen {

CellGrid quantise_scene(Canvas& canvas, QuantiseStats& stats) {
  remove_specks(canvas);
  // The stats are filled in here, before the two shade passes change the looks.
  LookGrid looks = looks_of(canvas, &stats);
  even_out_shades(looks);
  remove_lone_shades(looks);
  return render_cells(looks);
}

void put_half(CellGrid& cells, int x, int row, bool left, Colour colour) {
  const auto look = look_of_cell(cells.at(x, row));
  Colour under = BLACK;
  // A shade of level 2 or less counts as its lo colour and a higher one as hi; a cell without a
  // look leaves black.
  if (look) under = look->shade ? (look->level <= 2 ? look->lo : look->hi) : look->bottom;
  const Colour bg = background_form(under);
  cells.at(x, row) = {left ? LEFT_HALF : RIGHT_HALF, attribute(colour, bg)};
}

void put_text(CellGrid& cells, int x, int row, std::string_view text, std::uint8_t attr) {
  const utf8::Decoded decoded = utf8::decode(text);
  if (decoded.bad_at != 0) throw std::invalid_argument("malformed UTF-8 in caption");
  // When a character throws, the glyphs before it are already in the grid.
  for (const char32_t c : decoded.chars) {
    const auto code = cp437::from_unicode(c);
    if (!code) throw std::invalid_argument("caption character outside code page 437");
    if (x >= 80) throw std::invalid_argument("caption runs past column 79");
    cells.at(x++, row) = {*code, attr};
  }
}

Paint map_colours(const Paint& p, const Colour (&to)[16]) {
  if (p.is_pure()) return Paint::pure(to[p.lo]);
  return Paint::mix(to[p.lo], to[p.hi], p.level);
}

}  // namespace blockgen
