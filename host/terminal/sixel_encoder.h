// Pixels as a DEC sixel image: DCS q with square pixels (raster attributes 1;1), the palette
// as RGB percentages, then six rows a band, one colour a pass, runs of one sixel counted.
// The frames hold few colours (the sixteen of the palette, and the scaler's mixes where a pixel
// straddles two); colours that come out as the same percentages are one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/terminal/pixel_rect.h"

namespace host::terminal {

// The most colours one image holds (terminals have at least that many registers, xterm as a
// VT340 when told so); an image with more shows the nearest of its first ones.
inline constexpr std::size_t SIXEL_COLOURS = 256;
// What a sixel terminal shows for a 0xRRGGBB colour, as one number below 101^3: the three
// percentages. Colours with the same number take one palette entry.
std::uint32_t sixel_colour(std::uint32_t rgb);

std::string encode_sixel(const PixelRect& image);
// The same pixels at (`left`, `top`) of a larger image whose other pixels are left unset, so the
// terminal keeps what it shows there (background mode 1): an image that must start at the top
// left of the screen draws only this rectangle.
std::string encode_sixel(const PixelRect& image, int left, int top);

}  // namespace host::terminal
