#include "render/vga_colours.h"

namespace render {

std::array<std::uint32_t, 16> attribute_colours(const pc::VgaState& vga) {
  std::array<std::uint32_t, 16> out{};
  const std::uint8_t mode = vga.attr[pc::ATTR_MODE_CONTROL];
  const std::uint8_t select = vga.attr[pc::ATTR_COLOR_SELECT];
  for (int i = 0; i < 16; ++i) {
    // Palette registers give DAC index bits 0-5; colour select gives bits 6-7, and bits 4-5
    // too when mode control bit 7 asks for it.
    unsigned index = vga.attr[i] & 0x3F;
    if ((mode & 0x80) != 0) index = (index & 0x0F) | (select & 0x03) << 4;
    index |= (select & 0x0C) << 4;
    out[static_cast<std::size_t>(i)] = dac_colour(vga.dac[index]);
  }
  return out;
}

}  // namespace render
