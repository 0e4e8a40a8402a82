#include "host/terminal/vga_colours.h"

#include <limits>

namespace host::terminal {

namespace {
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

int sq(int v) { return v * v; }

// Distance weighted for how the eye sees red, green and blue.
int distance(std::uint32_t a, std::uint32_t b) {
  const int dr = static_cast<int>(a >> 16 & 0xFF) - static_cast<int>(b >> 16 & 0xFF);
  const int dg = static_cast<int>(a >> 8 & 0xFF) - static_cast<int>(b >> 8 & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return 3 * sq(dr) + 4 * sq(dg) + 2 * sq(db);
}
}  // namespace

std::array<std::uint32_t, 16> attribute_colours(const pc::VgaState& vga) {
  std::array<std::uint32_t, 16> out{};
  const std::uint8_t mode = vga.attr[pc::ATTR_MODE_CONTROL];
  const std::uint8_t select = vga.attr[pc::ATTR_COLOR_SELECT];
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t palette = vga.attr[i] & 0x3F;
    // Bits 7-6 of the DAC index come from colour select bits 3-2; bits 5-4 from colour select
    // bits 1-0 when mode control bit 7 asks for it, else from the palette register.
    int index = (select & 0x0C) << 4;
    index |= (mode & 0x80) != 0 ? ((select & 0x03) << 4) | (palette & 0x0F) : palette;
    const auto& c = vga.dac[index];
    auto level = [](std::uint8_t v) -> std::uint32_t {
      v &= 0x3F;
      return static_cast<std::uint32_t>(v << 2 | v >> 4);
    };
    out[i] = level(c[0]) << 16 | level(c[1]) << 8 | level(c[2]);
  }
  return out;
}

std::uint32_t colour_of_256(std::uint8_t index) {
  if (index >= 232) {
    const std::uint32_t g = 8 + 10 * (index - 232);
    return g << 16 | g << 8 | g;
  }
  const int i = index - 16;
  auto l = [](int n) { return static_cast<std::uint32_t>(cube_levels[n]); };
  return l(i / 36) << 16 | l(i / 6 % 6) << 8 | l(i % 6);
}

std::uint8_t nearest_256(std::uint32_t rgb) {
  int best = std::numeric_limits<int>::max();
  std::uint8_t best_index = 16;
  for (int i = 16; i < 256; ++i) {
    const int d = distance(rgb, colour_of_256(static_cast<std::uint8_t>(i)));
    if (d < best) {
      best = d;
      best_index = static_cast<std::uint8_t>(i);
    }
  }
  return best_index;
}

}  // namespace host::terminal
