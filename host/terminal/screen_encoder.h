// Turns the VGA text screen into the escape sequences that bring a terminal up to date: only
// cells that changed since the last call, in one buffer wrapped in synchronized output.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "pc/vga_state.h"

namespace host::terminal {

enum class ColourMode { TrueColour, Palette256 };

// COLORTERM=truecolor or 24bit asks for 24-bit colour; anything else gets 256 colours.
ColourMode colour_mode_from(const char* colorterm);

class ScreenEncoder {
 public:
  explicit ScreenEncoder(ColourMode mode) : mode_(mode) {}

  // The terminal's size in cells; a change (or the first call) redraws everything.
  void resize(int columns, int rows);
  // Forgets what the terminal shows: the next encode redraws everything.
  void invalidate() { valid_ = false; }

  // Appends to `out` what changes the terminal to show `frame`; returns false (appending
  // nothing) when the terminal already shows it.
  bool encode(const pc::Frame& frame, std::string& out);

 private:
  struct Cell {
    std::uint8_t code = 0;
    std::uint32_t fg = 0, bg = 0;  // 0xRRGGBB, or a 256-colour index
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  void encode_too_small(std::string& out);
  void put_colours(const Cell& c, std::string& out);

  ColourMode mode_;
  int columns_ = 0, rows_ = 0;
  bool valid_ = false;
  bool too_small_shown_ = false;
  std::array<Cell, pc::SCREEN_CELLS> shown_{};
  // What the last frame was made of, to skip unchanged frames without looking at cells.
  std::array<std::uint16_t, pc::SCREEN_CELLS> last_text_{};
  std::array<std::array<std::uint8_t, 3>, 256> last_dac_{};
  std::array<std::uint8_t, 0x15> last_attr_{};
  bool last_blink_phase_ = false;
  // 256-colour matches of the 16 attribute colours, recomputed when a colour changes.
  std::array<std::uint32_t, 16> matched_rgb_{};
  std::array<std::uint8_t, 16> matched_index_{};
  bool matched_valid_ = false;
};

}  // namespace host::terminal
