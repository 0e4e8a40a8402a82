/*
 * Resolves attribute colours 0 to 15 through the palette registers and the DAC into opaque pixels.
 */
#include "render/vga_colours.h"

namespace render {

std::array<std::uint32_t, 16> attribute_colours(const pc::VgaState& vga) {
  std::array<std::uint32_t, 16> out{};
  for (int i = 0; i < 16; ++i)
    out[static_cast<std::size_t>(i)] = dac_colour(vga.dac[attribute_dac_index(vga, i)]);
  return out;
}

}  // namespace render
