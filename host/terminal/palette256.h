// The 256 colours of a terminal without 24-bit colour, and the nearest of them to a colour.
#pragma once
#include <cstdint>

namespace host::terminal {

// The index (16-255: the 6x6x6 cube and the grey ramp, whose values every terminal agrees on)
// closest to `rgb` (0xRRGGBB; higher bits are ignored).
std::uint8_t nearest_256(std::uint32_t rgb);

// The value an index 16-255 stands for, 0xRRGGBB.
std::uint32_t colour_of_256(std::uint8_t index);

}  // namespace host::terminal
