// How a VGA in text mode colours a cell: the attribute's colours through the attribute
// controller's palette to the DAC, 6-bit levels widened to 8 bits, and attribute bit 7 as blink.
// The renderer and every host that draws cells itself use this one model.
#pragma once
#include <array>
#include <cstdint>

#include "pc/vga_state.h"

namespace render {

// A 6-bit DAC level as 8 bits: v shows as (v << 2) | (v >> 4).
constexpr std::uint32_t widen_level(std::uint8_t v) {
  v &= 0x3F;
  return static_cast<std::uint32_t>((v << 2) | (v >> 4));
}

// A DAC entry as a 0xFFRRGGBB pixel.
constexpr std::uint32_t dac_colour(const std::array<std::uint8_t, 3>& entry) {
  return 0xFF000000u | widen_level(entry[0]) << 16 | widen_level(entry[1]) << 8 | widen_level(entry[2]);
}

// The DAC entry attribute colour `i` (0-15) shows now.
constexpr unsigned attribute_dac_index(const pc::VgaState& vga, int i) {
  // Palette registers give DAC index bits 0-5; colour select gives bits 6-7, and bits 4-5
  // too when mode control bit 7 asks for it.
  const std::uint8_t mode = vga.attr[pc::ATTR_MODE_CONTROL];
  const std::uint8_t select = vga.attr[pc::ATTR_COLOR_SELECT];
  unsigned index = vga.attr[static_cast<std::size_t>(i)] & 0x3F;
  if ((mode & 0x80) != 0) index = (index & 0x0F) | (select & 0x03) << 4;
  return index | (select & 0x0C) << 4;
}

// The 16 attribute colours as the VGA shows them now, 0xFFRRGGBB.
std::array<std::uint32_t, 16> attribute_colours(const pc::VgaState& vga);

// Blinking things show in the second half of every blink period.
constexpr bool blink_visible(std::uint64_t frame_number) {
  return (frame_number / pc::BLINK_HALF_PERIOD) % 2 == 1;
}

// The attribute colours (0-15) a cell shows.
struct CellColours {
  std::uint8_t fg = 0, bg = 0;
};

// With blink on, bit 7 blinks (while hidden the foreground takes the background colour) and
// backgrounds are colours 0-7; with it off, bit 7 selects the bright backgrounds 8-15.
constexpr CellColours cell_colours(std::uint8_t attr, bool blink_enabled, bool visible) {
  const auto bg = static_cast<std::uint8_t>(blink_enabled ? (attr >> 4) & 0x07 : attr >> 4);
  const bool hidden = blink_enabled && (attr & 0x80) != 0 && !visible;
  return {hidden ? bg : static_cast<std::uint8_t>(attr & 0x0F), bg};
}

}  // namespace render
