// The pack's icon: the lotus of the colour-block piece "Lotos", cut from the picture as the
// display shows it and scaled to a square of any size (the 4:3 screen's cells are taller than
// wide, so the cut is 2.4 times as many cells across as down).
#pragma once
#include <cstdint>
#include <vector>

namespace look {

// The cells the icon is cut from.
struct IconCut {
  int column, row, columns, rows;
};
inline constexpr IconCut ICON_CUT{20, 3, 43, 18};

// Pixels 0xFFRRGGBB, row after row.
struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

IconImage icon(int size);

// The area-average of `source`'s rectangle (x, y, w, h) scaled to `width` x `height`.
IconImage scale_area(const IconImage& source, int x, int y, int w, int h, int width, int height);

}  // namespace look
