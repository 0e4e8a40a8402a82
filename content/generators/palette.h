// The sixteen text-mode colours and the facts about them the block-art generator relies on.
#pragma once
#include <cstdint>

namespace blockgen {

using Colour = std::uint8_t;

inline constexpr Colour BLACK = 0;
inline constexpr Colour BLUE = 1;
inline constexpr Colour GREEN = 2;
inline constexpr Colour CYAN = 3;
inline constexpr Colour RED = 4;
inline constexpr Colour MAGENTA = 5;
inline constexpr Colour BROWN = 6;
inline constexpr Colour LIGHT_GREY = 7;
inline constexpr Colour DARK_GREY = 8;
inline constexpr Colour LIGHT_BLUE = 9;
inline constexpr Colour LIGHT_GREEN = 10;
inline constexpr Colour LIGHT_CYAN = 11;
inline constexpr Colour LIGHT_RED = 12;
inline constexpr Colour LIGHT_MAGENTA = 13;
inline constexpr Colour YELLOW = 14;
inline constexpr Colour WHITE = 15;

// Only colours 0 to 7 can be a background (bit 7 of an attribute is blink, never set here).
constexpr bool can_be_background(Colour c) { return c < 8; }

// The colour one step darker that can stand as a background: the bright colours lose their
// intensity bit, dark grey becomes black.
constexpr Colour background_form(Colour c) { return c < 8 ? c : (c == DARK_GREY ? BLACK : c - 8); }

constexpr std::uint8_t attribute(Colour fg, Colour bg) { return static_cast<std::uint8_t>(bg << 4 | fg); }
constexpr Colour foreground_of(std::uint8_t attr) { return attr & 0x0F; }
constexpr Colour background_of(std::uint8_t attr) { return (attr >> 4) & 0x07; }

}  // namespace blockgen
