// Fixed far addresses of the emulated PC's memory map.
#pragma once
#include "pc/machine.h"

namespace pc::addresses {

// The machine's own keyboard handler, the one vector 9 holds at start.
inline constexpr FarPtr BIOS_KEYBOARD_HANDLER{0xE987, 0xF000};
// The segment of the program's code: routines get addresses 0x0100, 0x0110, ... in it.
inline constexpr std::uint16_t PROGRAM_CODE_SEGMENT = 0x1000;

}  // namespace pc::addresses
