// Compares a window's screenshot with the simulator's 720x400 picture of the same state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace window_test {

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // 0xFFRRGGBB
  std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

// Cells (80x25) whose colour 5 is the highlight's pulse: their red level may differ.
using PulseMask = std::vector<bool>;
PulseMask pulse_cells(const std::vector<std::uint8_t>& text_dump);

struct Verdict {
  int bad_blocks = 0;
  int worst = 0;  // the largest difference of a block's mean, per channel, 0-255
  std::string where;
};

// Both pictures reduced to 80x50 blocks (half a character cell each) by averaging; `shown` is the
// picture as the window shows it, any size, the 4:3 area only. A block matches when every channel's
// mean differs by at most `tolerance`; in pulse cells red is left out.
Verdict compare(const Picture& shown, const Picture& reference, const PulseMask& pulse, int tolerance = 40);

// The 4:3 area of a window's picture (the letterbox's inside).
Picture content_area(const Picture& window);

bool read_png(const std::string& path, Picture& out, std::string& error);
bool read_xwd(const std::string& path, Picture& out, std::string& error);

}  // namespace window_test
