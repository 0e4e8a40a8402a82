// What the host loop shows frames with, as one handle: the pace of the emulated clock, the
// frame path and the display at its end, made from a DisplayChoice. The loop presents frames,
// asks the emulated clock, tells it the window changed or was lost; which display draws and on
// which thread is decided here once.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/common/wakeup.h"
#include "host/window/display_choice.h"
#include "host/window/frame_display.h"
#include "host/window/frame_path.h"
#include "host/window/pace.h"
#include "host/window/paced_frames.h"
#include "host/window/trace_log.h"
#include "host/window/window.h"
#include "host/window/x11_connection.h"
#include "pc/vga_state.h"

namespace host::window {

class WindowOutput {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // The display and path `choice` names on `window` (`x11` its X connection, or null), paced
  // as it says; null with the reason in `error` when the display cannot be made.
  static std::unique_ptr<WindowOutput> open(const DisplayChoice& choice, Window& window,
                                            const X11Connection* x11, const Wakeup& wakeup, TraceLog& trace,
                                            std::string& error);
  // A display and a path made by the caller (tests), at the emulated clock's own pace.
  WindowOutput(FrameDisplay& display, FramePath& path, const Wakeup& wakeup);
  ~WindowOutput();  // a presenting thread is stopped and waited for
  WindowOutput(const WindowOutput&) = delete;
  WindowOutput& operator=(const WindowOutput&) = delete;

  // pc::Host::present: frame 0 starts the clock, the others go down the path.
  void present(const pc::Frame& frame) { frames_->present(frame); }
  // The emulated clock now; the wall time of an emulated deadline (none while the pace waits
  // for a frame to be shown); the emulated time of frame 0.
  Time now() const { return frames_->now(); }
  std::optional<Time> wall_time(Time at) const { return frames_->wall_time(at); }
  Time start() const { return frames_->start(); }

  // The window was resized, uncovered or its contents lost (any event thread).
  void invalidate() { display_->invalidate(); }
  // Draws the last frame again where the display asks for it.
  void redraw_if_needed() {
    if (display_->needs_redraw()) path_->redraw();
  }
  // Readies the display while the host would only sleep.
  void prepare() { display_->prepare(); }
  // The display is gone: nothing is shown any more, and the clock runs on freely.
  void stop();

  // Whether frames are shown from a thread of their own (which a lost display may leave stuck).
  bool threaded() const { return threaded_; }

 private:
  WindowOutput(std::unique_ptr<Pace> pace, const Wakeup& wakeup);

  std::unique_ptr<Pace> pace_;
  std::optional<PacedFrames> frames_;
  std::unique_ptr<FrameDisplay> own_display_;  // the inline path's
  std::unique_ptr<FramePath> own_path_;
  bool threaded_ = false;
  FrameDisplay* display_ = nullptr;
  FramePath* path_ = nullptr;
};

}  // namespace host::window
