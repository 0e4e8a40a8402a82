/*
 * Converts between 24-bit colours and the indices of the 256-colour palette. The search for the
 * nearest colour tries each index from 16 up through the reverse conversion, so both directions
 * share one definition of the palette.
 */
#include "host/terminal/palette256.h"

#include <array>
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

std::uint32_t colour_of_256(std::uint8_t index) {
  // Greys step by 10: 232 gives 8, 255 gives 238.
  if (index >= 232) {
    const std::uint32_t g = 8 + 10 * (index - 232);
    return g << 16 | g << 8 | g;
  }
  // Needs index >= 16. For 196, i is 180, so the levels are 5, 0, 0: 0xFF0000.
  const int i = index - 16;
  auto l = [](int n) { return static_cast<std::uint32_t>(cube_levels[n]); };
  return l(i / 36) << 16 | l(i / 6 % 6) << 8 | l(i % 6);
}

std::uint8_t nearest_256(std::uint32_t rgb) {
  int best = std::numeric_limits<int>::max();
  std::uint8_t best_index = 16;
  for (int i = 16; i < 256; ++i) {
    const int d = distance(rgb, colour_of_256(static_cast<std::uint8_t>(i)));
    // Strict, so on a tie the lower index stays.
    if (d < best) {
      best = d;
      best_index = static_cast<std::uint8_t>(i);
    }
  }
  return best_index;
}

}  // namespace host::terminal
