// Commands of the kitty graphics protocol for the one picture the terminal host keeps on screen:
// the whole picture transmitted and placed over the cells it covers, later changes composed
// onto it as rectangles, and its removal. Pixels go as 24-bit RGB, zlib-compressed, in base64
// chunks of at most 4096 bytes; the terminal is asked to answer nothing (q=2), so no reply
// reaches the keyboard input.
#pragma once
#include <cstdint>
#include <string>

#include "host/terminal/pixel_rect.h"

namespace host::terminal {

// The graphics query: a 1x1 image the terminal checks but does not keep; a terminal that has
// the protocol answers "\x1b_Gi=<id>;OK\x1b\\".
std::string kitty_query(std::uint32_t id);

// Transmits `image` as image `id` and places it at the cursor, stretched over `columns` x `rows`
// cells, the cursor left where it was.
std::string kitty_show(std::uint32_t id, const PixelRect& image, int columns, int rows);

// Writes `rect` into the shown image at pixel (x, y) and shows the result.
std::string kitty_update(std::uint32_t id, const PixelRect& rect, int x, int y);

// Removes image `id` and its placements, freeing the terminal's copy.
std::string kitty_remove(std::uint32_t id);

}  // namespace host::terminal
