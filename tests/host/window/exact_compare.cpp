/*
 * Builds the picture the window should show and counts the pixels where the screenshot differs
 * from it. The pulse is brought into line first: its level is read from the reference, then from
 * the screenshot, and the reference's colour 5 is replaced by the window's. Only then is the
 * reference scaled, so pixels the scaler derives from colour 5 carry the window's level too.
 */
#include "tests/host/window/exact_compare.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "render/render.h"
#include "render/scaler.h"

namespace window_test {

ExactVerdict compare_exactly(const Picture& shown, const Picture& reference, const PulseMask& pulse) {
  ExactVerdict v;
  if (reference.w != render::WIDTH || reference.h != render::HEIGHT || shown.w <= 0 || shown.h <= 0) {
    v.differing = static_cast<long>(shown.w) * shown.h;
    v.first = "no pictures to compare";
    return v;
  }
  // The mask holds one flag per 9x16 character cell, 80 to a row: pixel (100, 40) is in row 2,
  // column 11, so flag 171.
  const auto in_pulse = [&](int x, int y) { return !pulse.empty() && pulse[(y / 16) * 80 + x / 9]; };
  constexpr std::uint32_t RGB = 0xFFFFFF;
  // The reference's pulse level: its colour 5 is (level, 0, 0), the text on it black.
  std::uint32_t level = 0;
  // Black text passes the test for zero green and blue as well, with red 0; the maximum lets any
  // colour 5 pixel outweigh it.
  for (int y = 0; y < reference.h; ++y)
    for (int x = 0; x < reference.w; ++x)
      if (in_pulse(x, y) && (reference.at(x, y) & 0xFFFF) == 0)
        level = std::max(level, reference.at(x, y) >> 16 & 0xFF);
  const std::uint32_t colour5 = level << 16;
  bool any_pulse = false;
  for (const bool b : pulse) any_pulse = any_pulse || b;
  if (any_pulse && level == 0) {
    v.differing = -1;
    v.first = "the reference shows the pulse at black";
    return v;
  }
  // The window's level: at a pixel of colour 5 whose neighbours are colour 5 too.
  std::uint32_t shown_colour5 = colour5;
  bool found = !any_pulse;
  for (int y = 1; y + 1 < reference.h && !found; ++y)
    for (int x = 1; x + 1 < reference.w && !found; ++x) {
      // Asks for a whole 3x3 block of colour 5, which keeps the sample away from text that scaling
      // may mix in. The sample is taken at the pixel's centre: at 1440 wide, x = 10 maps to 10.5 *
      // 2 = 21.
      bool plain = in_pulse(x, y);
      for (int dy = -1; dy <= 1 && plain; ++dy)
        for (int dx = -1; dx <= 1 && plain; ++dx) plain = (reference.at(x + dx, y + dy) & RGB) == colour5;
      if (!plain) continue;
      const int sx = static_cast<int>((x + 0.5) * shown.w / reference.w);
      const int sy = static_cast<int>((y + 0.5) * shown.h / reference.h);
      shown_colour5 = shown.at(sx, sy) & RGB;
      found = true;
    }
  auto image = std::make_unique<render::Image>();
  for (int y = 0; y < reference.h; ++y)
    for (int x = 0; x < reference.w; ++x) {
      std::uint32_t c = reference.at(x, y) & RGB;
      if (in_pulse(x, y) && c == colour5) c = shown_colour5;
      (*image)[static_cast<std::size_t>(y) * render::WIDTH + x] = 0xFF000000u | c;
    }
  render::Scaler scaler;
  scaler.set_target({0, 0, shown.w, shown.h});
  std::vector<std::uint32_t> want(static_cast<std::size_t>(shown.w) * shown.h, 0);
  scaler.draw(*image, {0, 0, render::WIDTH, render::HEIGHT}, want, shown.w);
  char hex[64];
  for (int y = 0; y < shown.h; ++y)
    for (int x = 0; x < shown.w; ++x) {
      const std::uint32_t a = shown.at(x, y) & RGB, b = want[static_cast<std::size_t>(y) * shown.w + x] & RGB;
      if (a == b) continue;
      if (v.differing++ == 0) {
        std::snprintf(hex, sizeof hex, ": shown %06X, wanted %06X", a, b);
        v.first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " of " + std::to_string(shown.w) +
                  "x" + std::to_string(shown.h) + hex;
      }
    }
  return v;
}

}  // namespace window_test
