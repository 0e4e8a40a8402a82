// The sixteen text-mode colours and the facts about them the block-art generator relies on.
#pragma once
#include <cstdint>

namespace blockgen {

using Colour = std::uint8_t;

enum : Colour {
  BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6, LIGHT_GREY = 7,
  DARK_GREY = 8, LIGHT_BLUE = 9, LIGHT_GREEN = 10, LIGHT_CYAN = 11, LIGHT_RED = 12,
  LIGHT_MAGENTA = 13, YELLOW = 14, WHITE = 15,
};

// Only colours 0 to 7 can be a background (bit 7 of an attribute is blink, never set here).
constexpr bool can_be_background(Colour c) { return c < 8; }

// The colour one step darker that can stand as a background: the bright colours lose their
// intensity bit, dark grey becomes black.
constexpr Colour background_form(Colour c) { return c < 8 ? c : (c == DARK_GREY ? BLACK : c - 8); }

constexpr std::uint8_t attribute(Colour fg, Colour bg) {
  return static_cast<std::uint8_t>(bg << 4 | fg);
}
constexpr Colour foreground_of(std::uint8_t attr) { return attr & 0x0F; }
constexpr Colour background_of(std::uint8_t attr) { return (attr >> 4) & 0x07; }

}  // namespace blockgen
