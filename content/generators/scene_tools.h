// What the scenes share: the cleanup and quantising pipeline and the touches applied to cells
// afterwards by hand (thin vertical strokes, text).
#pragma once
#include <string_view>

#include "content/generators/canvas.h"
#include "content/generators/cells.h"
#include "content/generators/quantise.h"

namespace blockgen {

// Cleans the pixels, quantises them to cells, cleans the looks and picks the renderings.
CellGrid quantise_scene(Canvas& canvas, QuantiseStats& stats);

// A stroke half a cell wide (▌ on the left, ▐ on the right) in `colour` over what the cell
// shows: the cell's nearest plain colour becomes the other half, in its background form.
void put_half(CellGrid& cells, int x, int row, bool left, Colour colour);

// UTF-8 text, each character to its code page 437 glyph, in one attribute; throws
// std::invalid_argument for a character without a glyph.
void put_text(CellGrid& cells, int x, int row, std::string_view text, std::uint8_t attr);

// Pure colours of a paint mapped one by one (for reflections), shades kept where they can be.
Paint map_colours(const Paint& p, const Colour (&to)[16]);

}  // namespace blockgen
