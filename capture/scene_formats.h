// A picture in the art scene's own file formats, as many rows as the viewer shows:
// - binary text (.bin): the cells as text memory holds them, character then attribute, 80
//   columns, with a SAUCE record (BinaryText, FileType 40; blink, not iCE colours; 9-pixel
//   letter spacing; legacy aspect; the font "IBM VGA");
// - XBin (.xb): an 11-byte header, the 16 colours of the palette (6-bit levels), the 8x16
//   font the renderer draws with, and the cells, uncompressed; a SAUCE record (XBin) after it.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "capture/sauce.h"

namespace capture {

struct Picture {
  std::span<const std::uint16_t> cells;  // rows of 80
  int rows = 0;                          // those shown
  std::string_view title, author, group;
  std::string_view date;  // CCYYMMDD
};

std::string binary_text(const Picture& p);

// The palette as 16 (red, green, blue) 6-bit levels, the font as 256 glyphs of 16 lines.
std::string xbin(const Picture& p, const std::array<std::array<std::uint8_t, 3>, 16>& palette,
                 std::span<const std::array<std::uint8_t, 16>, 256> font);

// The 16 colours a VGA shows after a mode-3 set, as 6-bit DAC levels.
std::array<std::array<std::uint8_t, 3>, 16> start_up_palette();

}  // namespace capture
