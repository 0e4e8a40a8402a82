// From pixels to text cells: each pair of pixel rows becomes one row of block and shade cells.
#pragma once
#include <vector>

#include "content/generators/canvas.h"
#include "content/generators/cells.h"

namespace blockgen {

// Counts of what the quantiser had to give up; a scene is tuned until they are small.
struct QuantiseStats {
  int bright_pairs = 0;   // two bright pixels in one cell: one was darkened
  int broken_shades = 0;  // a shade between two bright colours or across an edge: made pure
};

class LookGrid {
 public:
  explicit LookGrid(int rows) : rows_(rows), looks_(static_cast<std::size_t>(rows) * 80) {}
  int rows() const { return rows_; }
  Look& at(int x, int row) { return looks_[static_cast<std::size_t>(row) * 80 + x]; }
  const Look& at(int x, int row) const { return looks_[static_cast<std::size_t>(row) * 80 + x]; }

 private:
  int rows_;
  std::vector<Look> looks_;
};

// The look of one cell from its two pixels. A cell can hold two colours only, one of them a
// background colour, and a shade covers the whole cell, so:
// - two pure pixels give a half block; two different bright colours cannot share a cell and the
//   pixel not marked as kept (the bottom one when both or neither are) takes its background form;
// - two pixels of one shade pair give that shade at their mean level (rounded down);
// - a shade that meets another paint in the cell is an edge: each pixel takes its nearest pure
//   colour, so edges stay crisp; a shade between two bright colours does the same.
Look cell_look(Paint top, Paint bottom, bool top_kept, bool bottom_kept, QuantiseStats* stats);

LookGrid looks_of(const Canvas& canvas, QuantiseStats* stats);

// Every way to draw a look as one cell, the plainest first. A zero attribute is never offered:
// it is kept for the zero cells outside a drawing.
std::vector<Cell> renderings(const Look& look);

// Picks one rendering per look, preferring the attribute of the cell to the left, then of the
// cell above, then one the cell to the right can share: long runs of one attribute, as a hand at
// the keyboard would draw them, and a small legend.
CellGrid render_cells(const LookGrid& looks);

}  // namespace blockgen
