// Shared types of the program.
#pragma once
#include <cstdint>

// One character cell: character (code page 437) in the low byte, attribute in the high byte.
using TextCell = std::uint16_t;

// Scan codes (set 1) of the keys the program reads.
inline constexpr std::uint8_t KEY_ESC = 0x01;
inline constexpr std::uint8_t KEY_TAB = 0x0F;
inline constexpr std::uint8_t KEY_ENTER = 0x1C;
inline constexpr std::uint8_t KEY_HOME = 0x47;
inline constexpr std::uint8_t KEY_UP = 0x48;
inline constexpr std::uint8_t KEY_PGUP = 0x49;
inline constexpr std::uint8_t KEY_LEFT = 0x4B;
inline constexpr std::uint8_t KEY_RIGHT = 0x4D;
inline constexpr std::uint8_t KEY_END = 0x4F;
inline constexpr std::uint8_t KEY_DOWN = 0x50;
inline constexpr std::uint8_t KEY_PGDN = 0x51;
