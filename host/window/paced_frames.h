// The frames' side of a live host: each completed frame goes down the frame path, and the pace
// learns when it was completed and when it was shown, so that display-locked the emulated clock
// waits for the display. The emulated clock's time of frame F is the end of retrace F.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

#include "host/common/wakeup.h"
#include "host/window/frame_path.h"
#include "host/window/pace.h"
#include "pc/vga_state.h"

namespace host::window {

class PacedFrames {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // `wakeup` is given a wake-up whenever a frame is shown, for a program thread that waits for it.
  PacedFrames(Pace& pace, const Wakeup& wakeup) : pace_(pace), wakeup_(wakeup) {}

  void set_path(FramePath* path) { path_ = path; }
  // The emulated clock now.
  Time now() const { return pace_.now(std::chrono::steady_clock::now()); }
  // The wall time of an emulated deadline; none while the pace waits for a frame to be shown.
  std::optional<Time> wall_time(Time at) const { return pace_.wall_at(at); }
  // The emulated time of frame 0, the program's start.
  Time start() const { return start_; }

  // pc::Host::present; frame 0 only starts the clock.
  void present(const pc::Frame& frame);
  // What the frame path reports shown (any thread).
  void shown(std::uint64_t number, Time when);
  // Nothing will be shown any more (the display is gone): the pace holds the clock back no more.
  void release() { pace_.release(); }

 private:
  Pace& pace_;
  const Wakeup& wakeup_;
  FramePath* path_ = nullptr;
  Time start_{};
};

}  // namespace host::window
