// What the display shows, read as text from the VGA's text memory: the 80x25 characters as
// UTF-8, and the run of cells that carries the menu's highlight colour. Read-only; the program
// never learns it is read.
#pragma once
#include <optional>
#include <string>

#include "pc/vga_state.h"

namespace host::screen {

// The cells the display shows from its start address, row after row.
std::uint16_t screen_cell(const pc::VgaState& vga, int row, int column);

// The 25 rows of characters (code page 437 glyphs as Unicode), each line without its trailing
// blanks, joined by '\n'. Attributes and colours are left out.
std::string screen_text(const pc::VgaState& vga);

// Cells whose background is colour 5, the colour the highlight pulse drives.
struct Highlight {
  int row = 0, column = 0, width = 0;  // the first such run on the screen
  std::string text;                    // its characters, blanks around them cut
  friend bool operator==(const Highlight&, const Highlight&) = default;
};
std::optional<Highlight> highlight(const pc::VgaState& vga);

}  // namespace host::screen
