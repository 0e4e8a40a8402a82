// The way from a completed frame to the display. Inline: rendered and shown on the program's
// thread at once (a display that never waits for its refresh). Threaded: copied to a
// presenting thread that renders and shows the newest completed frame at each refresh, so a
// display that waits for its refresh never delays the program.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

#include "host/window/geometry.h"
#include "pc/vga_state.h"

namespace host::window {

// What was shown: the frame, the part of the picture that changed, when it was on the display.
using ShownCallback =
    std::function<void(std::uint64_t frame, Rect changed, std::chrono::steady_clock::time_point when)>;

class FramePath {
 public:
  virtual ~FramePath() = default;
  // Frame `frame` is complete (program thread). `every` asks for it to be shown even when it
  // looks like the one before (display-locked pacing counts each one).
  virtual void frame(const pc::Frame& frame, bool every) = 0;
  // The window's contents were lost or its size changed: draw the last frame again.
  virtual void redraw() = 0;
  // The display is gone: nothing is shown any more.
  virtual void stop() = 0;
};

}  // namespace host::window
