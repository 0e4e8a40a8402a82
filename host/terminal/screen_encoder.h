// Turns the VGA text screen into the escape sequences that bring a terminal up to date: only
// cells that changed since the last call, one cursor move and one colour change per run of
// them, in one buffer wrapped in synchronized output.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "pc/vga_state.h"

namespace host::terminal {

enum class ColourMode { TrueColour, Palette256 };

// COLORTERM=truecolor or 24bit asks for 24-bit colour; anything else gets 256 colours.
ColourMode colour_mode_from(const char* colorterm);

class ScreenEncoder {
 public:
  // How the 80x25 screen fits the terminal: whole (centred in a larger one), without its last
  // row in a terminal of 24 rows, or not at all (a message says what is needed).
  enum class Fit { Whole, LastRowHidden, TooSmall };

  explicit ScreenEncoder(ColourMode mode) : mode_(mode) {}

  // The terminal's size in cells; a change (or the first call) redraws everything.
  void resize(int columns, int rows);
  // Forgets what the terminal shows: the next encode redraws everything.
  void invalidate() { valid_ = false; }
  Fit fit() const;
  // Where the screen's top left cell is on the terminal (0-based column, row), where it fits.
  std::pair<int, int> origin() const;

  // Appends to `out` what changes the terminal to show `frame`; returns false (appending
  // nothing) when the terminal already shows it.
  bool encode(const pc::Frame& frame, std::string& out);

  // The screen's cells (0-based) the last encode wrote, as one rectangle holding them all;
  // columns == 0 when it wrote none. A terminal that draws pictures may lose them there.
  struct Cells {
    int column = 0, row = 0, columns = 0, rows = 0;
  };
  Cells written() const { return written_; }
  // The terminal's rows, as given to resize.
  int terminal_rows() const { return rows_; }

 private:
  struct Pen {
    std::uint32_t fg = 0, bg = 0;  // 0xRRGGBB, or a 256-colour index
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Cell {
    std::uint8_t code = 0;
    Pen pen;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  void encode_too_small(std::string& out);
  void put_pen(const Pen& pen, const Pen* current, std::string& out);
  std::array<std::uint32_t, 16> colours_of(const pc::VgaState& vga);

  ColourMode mode_;
  int columns_ = 0, rows_ = 0;
  bool valid_ = false;
  bool too_small_shown_ = false;
  Cells written_;
  std::array<Cell, pc::SCREEN_CELLS> shown_{};
  // The terminal's colours after the last encode, when known: a frame that changes only the
  // background sends only the background.
  Pen pen_;
  bool pen_known_ = false;
  // What the last frame was made of, to skip frames that look the same without a cell scan.
  std::array<std::uint16_t, pc::SCREEN_CELLS> last_text_{};
  std::array<std::uint32_t, 16> last_colours_{};
  bool last_blinking_ = false;
  bool last_phase_ = false;
  // 256-colour matches of the 16 attribute colours, recomputed when a colour changes.
  std::array<std::uint32_t, 16> matched_rgb_{};
  std::array<std::uint8_t, 16> matched_index_{};
  bool matched_valid_ = false;
};

}  // namespace host::terminal
