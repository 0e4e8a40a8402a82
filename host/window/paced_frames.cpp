#include "host/window/paced_frames.h"

#include "host/common/frame_time.h"

namespace host::window {

void PacedFrames::present(const pc::Frame& frame) {
  // The machine takes its start time from now() just before it presents frame 0. Frame 0, the
  // screen before the program has drawn anything, is not shown: the program's first frame is
  // half a frame away, and drawing the window twice would only put it off.
  if (frame.number == 0) {
    start_ = now();
    return;
  }
  const Time done = start_ + std::chrono::duration_cast<Time::duration>(host::frame_end(frame.number));
  pace_.completed(frame.number, done);
  if (path_ != nullptr) path_->frame(frame, pace_.display_locked());
}

void PacedFrames::shown(std::uint64_t number, Time when) {
  pace_.shown(number, when);
  if (pace_.display_locked()) wakeup_.notify();
}

}  // namespace host::window
