// Which built-in picture the display shows, told by comparing the characters in text memory
// with the pictures the pack holds (content/): the menu, or an entry's picture at some row.
// Read-only: the program is never asked.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "pc/vga_state.h"

namespace host::screen {

struct ShownPicture {
  bool menu = false;
  std::string_view label;  // the entry's label on the menu ("Dampflok"); "Menu" for the menu
  std::string artist;      // from the piece's signature "Title / Artist"; empty for the documents
  int top_row = 0;         // the picture's row at the top of the screen
  // "Dampflok / Kohlenklau", "Tutorial", "Menu".
  std::string name() const {
    return artist.empty() ? std::string(label) : std::string(label) + " / " + artist;
  }
  friend bool operator==(const ShownPicture&, const ShownPicture&) = default;
};

// The picture on the screen; none when the screen shows none of them (the start, the farewell).
std::optional<ShownPicture> shown_picture(const pc::VgaState& vga);

// The picture's name() into `out` (cut to `size` bytes, never within a character), nothing for
// the menu or no picture; returns the length written.
std::size_t shown_name(const pc::VgaState& vga, char* out, std::size_t size);

}  // namespace host::screen
