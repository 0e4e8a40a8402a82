// Where finished pictures go: the window (a surface or a GPU renderer) or, in tests, a fake.
#pragma once
#include "host/window/geometry.h"
#include "render/render.h"

namespace host::window {

class FrameDisplay {
 public:
  virtual ~FrameDisplay() = default;
  // Shows `image`, of which only `changed` differs from the image shown before (w == 0: none
  // does, the same picture again). A display that waits for its refresh returns once the
  // picture is on it.
  virtual void show(const render::Image& image, Rect changed) = 0;
  // Whether the whole picture must be drawn again (resized, uncovered, first frame).
  virtual bool needs_redraw() const = 0;
  // The window's size or contents changed: the next show draws it whole. Any thread.
  virtual void invalidate() = 0;
  // Readies what drawing the first picture needs, while the host would only sleep (program
  // thread). Nothing is shown.
  virtual void prepare() {}
};

}  // namespace host::window
