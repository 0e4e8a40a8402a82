#include "host/window/geometry.h"

#include <algorithm>

namespace host::window {

Rect fit_4_3(int w, int h) {
  if (w <= 0 || h <= 0) return {};
  // w * 3 vs h * 4 in integers, so exact 4:3 drawables get no bar.
  Rect r;
  if (static_cast<long>(w) * 3 >= static_cast<long>(h) * 4) {
    r.h = h;
    r.w = static_cast<int>(static_cast<long>(h) * 4 / 3);
  } else {
    r.w = w;
    r.h = static_cast<int>(static_cast<long>(w) * 3 / 4);
  }
  r.w = std::max(r.w, 1);
  r.h = std::max(r.h, 1);
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

Size default_window_size(int usable_w, int usable_h) {
  if (usable_w <= 0 || usable_h <= 0) return {720, 540};
  const int room_w = usable_w * 9 / 10, room_h = usable_h * 9 / 10;
  // Heights in steps of 3 keep the width a whole number at 4:3.
  int h = std::min(room_h, room_w * 3 / 4) / 3 * 3;
  if (h < 480) h = std::min(480, std::min(usable_h, usable_w * 3 / 4) / 3 * 3);
  h = std::max(h, 3);
  return {h * 4 / 3, h};
}

int prescale_factor(int target, int source) {
  if (source <= 0) return 1;
  return std::max(1, target / source);
}

}  // namespace host::window
