/*
 * Turns a text cell into the look it shows on screen, in one normal form, so that different cells
 * with the same appearance compare equal.
 */
#include "content/generators/cells.h"

namespace blockgen {

namespace {

Look shade_look(Colour fg, Colour bg, int fg_quarters) {
  if (fg == bg) return Look::pixels(fg, fg);
  // Written with the lower colour number as `lo` so that equal looks compare equal.
  if (bg < fg) return Look::shaded(bg, fg, fg_quarters);
  // Swapping the colours inverts the share: light shade of 1 on 7 becomes level 3 of 7 over 1, the
  // same as dark shade of 7 on 1.
  return Look::shaded(fg, bg, 4 - fg_quarters);
}

}  // namespace

std::optional<Look> look_of_cell(Cell cell) {
  const Colour fg = foreground_of(cell.attr);
  const Colour bg = background_of(cell.attr);
  switch (cell.ch) {
    case 0:
    case SPACE:
      return Look::pixels(bg, bg);
    case FULL_BLOCK:
      return Look::pixels(fg, fg);
    case UPPER_HALF:
      return Look::pixels(fg, bg);
    case LOWER_HALF:
      return Look::pixels(bg, fg);
    case LIGHT_SHADE:
      return shade_look(fg, bg, 1);
    case MEDIUM_SHADE:
      return shade_look(fg, bg, 2);
    case DARK_SHADE:
      return shade_look(fg, bg, 3);
    default:
      return std::nullopt;
  }
}

}  // namespace blockgen
