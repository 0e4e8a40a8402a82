// Frames rendered and shown at once on the calling thread: the program's, for a display that
// never waits; the presenting thread's, for one that waits for its refresh.
#pragma once
#include "host/window/frame_display.h"
#include "host/window/frame_path.h"
#include "render/render.h"

namespace host::window {

class InlinePath final : public FramePath {
 public:
  InlinePath(FrameDisplay& display, ShownCallback shown);

  void frame(const pc::Frame& frame, bool every) override;
  void redraw() override;
  void stop() override { stopped_ = true; }

 private:
  FrameDisplay& display_;
  ShownCallback shown_;
  render::Renderer renderer_;
  bool any_ = false;  // a frame has been rendered
  bool stopped_ = false;
};

}  // namespace host::window
