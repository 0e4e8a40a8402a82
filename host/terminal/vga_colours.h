// The colours a VGA in text mode shows: attribute palette through the DAC, and their nearest
// match among the 256 colours of a terminal without 24-bit colour.
#pragma once
#include <array>
#include <cstdint>

#include "pc/vga_state.h"

namespace host::terminal {

// 0xRRGGBB for each of the 16 attribute colours as the VGA shows them now.
std::array<std::uint32_t, 16> attribute_colours(const pc::VgaState& vga);

// The index (16-255: the 6x6x6 cube and the grey ramp, whose values every terminal agrees on)
// closest to `rgb`.
std::uint8_t nearest_256(std::uint32_t rgb);

// The value an index 16-255 stands for, 0xRRGGBB.
std::uint32_t colour_of_256(std::uint8_t index);

}  // namespace host::terminal
