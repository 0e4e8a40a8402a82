/*
 * Reduces the VGA registers and a frame number to the values that decide one frame's look. Cursor
 * fields keep their zero defaults while the cursor is hidden, so register changes to a hidden
 * cursor leave the states equal.
 */
#include "render/display_state.h"

namespace render {

DisplayState display_state(const pc::VgaState& vga, std::uint64_t frame_number) {
  DisplayState s;
  s.colours = attribute_colours(vga);

  s.start = vga.start_address();
  // 9-dot panning: 8 is no shift, 0 one pixel, 1-7 two to eight; higher values show unshifted.
  const int pan = vga.panning() & 0x0F;
  s.shift = static_cast<std::uint8_t>(pan < 8 ? pan + 1 : 0);
  s.row_scan = vga.preset_row_scan();
  s.line_graphics = vga.line_graphics();
  s.blink_enabled = vga.blink_enabled();
  s.blink_visible = render::blink_visible(frame_number);

  s.cursor_shown = vga.cursor_shape_on() && s.blink_visible;
  if (s.cursor_shown) {
    const int last = vga.cursor_end();
    s.cursor_cell = static_cast<std::uint16_t>(vga.cursor_location() % pc::TEXT_CELLS);
    s.cursor_first = static_cast<std::uint8_t>(vga.cursor_start() & 0x1F);
    // The end register can say up to 31 but a cell has 16 lines: 13 to 20 covers 13 to 15.
    s.cursor_last = static_cast<std::uint8_t>(last < 16 ? last : 15);
  }
  return s;
}

}  // namespace render
