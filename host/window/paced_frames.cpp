#include "host/window/paced_frames.h"

#include "pc/time.h"

namespace host::window {

void PacedFrames::present(const pc::Frame& frame) {
  // The machine takes its start time from now() just before it presents frame 0.
  if (frame.number == 0) start_ = now();
  const Time done = frame.number == 0
                        ? start_
                        : start_ + std::chrono::duration_cast<Time::duration>(
                                       pc::ticks_to_ns(pc::retrace_end(static_cast<std::int64_t>(frame.number))));
  pace_.completed(frame.number, done);
  if (path_ != nullptr) path_->frame(frame, pace_.display_locked());
}

void PacedFrames::shown(std::uint64_t number, Time when) {
  pace_.shown(number, when);
  if (pace_.display_locked()) wakeup_.notify();
}

}  // namespace host::window
