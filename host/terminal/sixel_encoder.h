// Pixels as a DEC sixel image: DCS q with square pixels (raster attributes 1;1), the palette
// as RGB percentages, then six rows a band, one colour a pass, runs of one sixel counted.
// The frames hold few colours (the sixteen of the palette, and the scaler's mixes where a pixel
// straddles two); past 256 the nearest of the first 256 is used.
#pragma once
#include <string>

#include "host/terminal/pixel_rect.h"

namespace host::terminal {

std::string encode_sixel(const PixelRect& image);
// The same pixels at (`left`, `top`) of a larger image whose other pixels are left unset, so the
// terminal keeps what it shows there (background mode 1): an image that must start at the top
// left of the screen draws only this rectangle.
std::string encode_sixel(const PixelRect& image, int left, int top);

}  // namespace host::terminal
