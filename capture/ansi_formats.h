// A picture as ANSI escape sequences, as many rows as the viewer shows:
// - .ans: code page 437 with SGR colours, for the art scene's viewers (ansilove, ...): bold
//   for the bright foregrounds, 5 for blink (the VGA's mode 3: no iCE colours), each row ended
//   with CR LF unless it is written to its 80th cell (the viewer wraps there by itself; the
//   last row always is),
//   and a SAUCE record: Character/ANSi, 80 columns, the rows, non-iCE, 9-pixel letters, the font
//   "IBM VGA", and no legacy-aspect bit (see ansi_formats.cpp for why).
// - .utf8.ans: UTF-8 with 24-bit colours, no SAUCE, for `cat` in a truecolor terminal: every
//   cell's foreground and background as the VGA's start-up palette shows them, each row ended
//   with a reset and a newline.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "capture/scene_formats.h"

namespace capture {

std::string ansi_text(const Picture& p);

// `palette`: the 16 attribute colours as 0xFFRRGGBB.
std::string utf8_ansi_text(const Picture& p, const std::array<std::uint32_t, 16>& palette);

// Codes an ANSI viewer takes as control characters (tab, line feed, carriage return, the
// end-of-file mark, escape), and the glyph each is written as in .ans instead.
std::uint8_t ans_safe_code(std::uint8_t code);

}  // namespace capture
