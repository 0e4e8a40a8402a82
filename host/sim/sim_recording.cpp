#include "host/sim/sim_recording.h"

#include <algorithm>

#include "pc/time.h"

namespace sim {

namespace {

constexpr image::FramePeriod VGA_FRAME{pc::FRAME_TICKS, pc::DOT_CLOCK_HZ};
// zlib's default level: scrolled frames come out within 15 % of the smallest at a fifth of
// the time the smallest takes.
constexpr int LEVEL = 6;

}  // namespace

SimRecording::SimRecording(const Recording& r, OutputFile& file)
    : range_(r),
      file_(&file),
      renderer_(std::make_unique<render::Renderer>()),
      writer_(std::make_unique<image::ApngWriter>(file.stream(), render::WIDTH, render::HEIGHT, VGA_FRAME, LEVEL)) {}

bool SimRecording::present(const pc::Frame& frame, std::string& error) {
  if (done_ || frame.number < range_.from) return true;
  if (frame.number > range_.to) return complete(range_.to + 1, error);
  if (renderer_->render(frame) &&
      !writer_->add_frame(frame.number, render::view(renderer_->image()), renderer_->changed_area())) {
    error = file_->error_line(writer_->error());
    done_ = true;
    return false;
  }
  return frame.number < range_.to || complete(range_.to + 1, error);
}

bool SimRecording::finish(const pc::Frame& last, std::string& error) {
  if (done_) return true;
  if (!writer_->started()) {
    // The run ended before FROM: one frame of what the display went on showing.
    return present(pc::Frame{range_.from, last.vga}, error) && complete(range_.from + 1, error);
  }
  // Never past the run's end: a range to the end of the clock would otherwise be held frames
  // without end.
  return complete(std::min(range_.to, last.number) + 1, error);
}

bool SimRecording::complete(std::uint64_t end, std::string& error) {
  if (done_) return true;
  done_ = true;
  if (!writer_->finish(end)) {
    error = file_->error_line(writer_->error());
    return false;
  }
  return true;
}

}  // namespace sim
