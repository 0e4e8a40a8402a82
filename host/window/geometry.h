// Where the 720x400 picture goes in a window: 4:3 like the monitor it was drawn for, centred, with
// black bars on the long side.
#pragma once
#include "render/render.h"

namespace host::window {

// A rectangle of the window's drawable, the same shape as one of the picture.
using Rect = render::Area;

struct Size {
  int w = 0, h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The largest 4:3 rectangle inside a w x h drawable, centred.
Rect fit_4_3(int w, int h);

// The default window: the largest 4:3 size within 90% of the usable desktop, never below 640x480
// unless the desktop itself is smaller.
Size default_window_size(int usable_w, int usable_h);

// The integer factor the picture is first enlarged by with nearest-neighbour sampling before the
// smooth step to `target` pixels: the whole part of target / source, at least 1.
int prescale_factor(int target, int source);

}  // namespace host::window
