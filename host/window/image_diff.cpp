/*
 * Finds the smallest rectangle holding every pixel that differs between two pictures, scanning
 * rows from the top; identical pictures give an empty one.
 */
#include "host/window/image_diff.h"

#include <algorithm>
#include <cstring>

namespace host::window {

Rect changed_area(const render::Image& before, const render::Image& after) {
  constexpr int W = render::WIDTH, H = render::HEIGHT;
  int top = H, bottom = -1, left = W, right = -1;
  for (int y = 0; y < H; ++y) {
    const std::uint32_t* a = before.data() + static_cast<std::size_t>(y) * W;
    const std::uint32_t* b = after.data() + static_cast<std::size_t>(y) * W;
    if (std::memcmp(a, b, W * sizeof(std::uint32_t)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    // memcmp found a difference in this row, so both scans stop inside it without a bounds check.
    int l = 0;
    while (a[l] == b[l]) ++l;
    int r = W - 1;
    while (a[r] == b[r]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace host::window
