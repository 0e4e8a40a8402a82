#include "render/display_state.h"

namespace render {

std::uint32_t dac_colour(const std::array<std::uint8_t, 3>& entry) {
  auto widen = [](std::uint8_t v) -> std::uint32_t {
    v &= 0x3F;
    return static_cast<std::uint32_t>((v << 2) | (v >> 4));
  };
  return 0xFF000000u | widen(entry[0]) << 16 | widen(entry[1]) << 8 | widen(entry[2]);
}

DisplayState display_state(const pc::VgaState& vga, std::uint64_t frame_number) {
  DisplayState s;
  const std::uint8_t mode = vga.attr[pc::ATTR_MODE_CONTROL];
  const std::uint8_t select = vga.attr[pc::ATTR_COLOR_SELECT];
  for (int i = 0; i < 16; ++i) {
    // Palette registers give DAC index bits 0-5; colour select gives bits 6-7, and bits 4-5
    // too when mode control bit 7 asks for it.
    unsigned index = vga.attr[i] & 0x3F;
    if (mode & 0x80) index = (index & 0x0F) | (select & 0x03) << 4;
    index |= (select & 0x0C) << 4;
    s.colours[i] = dac_colour(vga.dac[index]);
  }

  s.start = static_cast<std::uint16_t>((vga.crtc[pc::CRTC_START_HIGH] << 8 | vga.crtc[pc::CRTC_START_LOW]) %
                                       pc::TEXT_CELLS);
  // 9-dot panning: 8 is no shift, 0 one pixel, 1-7 two to eight; higher values show unshifted.
  const int pan = vga.panning() & 0x0F;
  s.shift = static_cast<std::uint8_t>(pan < 8 ? pan + 1 : 0);
  s.row_scan = vga.preset_row_scan();
  s.line_graphics = vga.line_graphics();
  s.blink_enabled = vga.blink_enabled();
  s.blink_visible = (frame_number / BLINK_HALF_PERIOD) % 2 == 1;

  const int first = vga.cursor_start() & 0x1F;
  const int last = vga.cursor_end();
  const bool shape_on = (vga.cursor_start() & 0x20) == 0 && first <= last && first < 16;
  s.cursor_shown = shape_on && s.blink_visible;
  if (s.cursor_shown) {
    s.cursor_cell = static_cast<std::uint16_t>(vga.cursor_location() % pc::TEXT_CELLS);
    s.cursor_first = static_cast<std::uint8_t>(first);
    s.cursor_last = static_cast<std::uint8_t>(last < 16 ? last : 15);
  }
  return s;
}

}  // namespace render
