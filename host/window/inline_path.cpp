/*
 * Renders each frame into one kept image and passes the display only the area that changed. An
 * unchanged frame is dropped, with no shown callback, unless the caller wants every frame or the
 * display needs a redraw.
 */
#include "host/window/inline_path.h"

namespace host::window {

InlinePath::InlinePath(FrameDisplay& display, ShownCallback shown)
    : display_(display), shown_(std::move(shown)) {}

void InlinePath::frame(const pc::Frame& frame, bool every) {
  if (stopped_) return;
  const bool changed = renderer_.render(frame);
  any_ = true;
  if (!changed && !every && !display_.needs_redraw()) return;
  const Rect area = renderer_.changed_area();
  display_.show(renderer_.image(), area);
  if (shown_) shown_(frame.number, area, std::chrono::steady_clock::now());
}

void InlinePath::redraw() {
  if (stopped_ || !any_ || !display_.needs_redraw()) return;
  display_.show(renderer_.image(), {});
}

}  // namespace host::window
