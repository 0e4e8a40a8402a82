#include "host/sim/sim_recording.h"

#include <algorithm>
#include <cctype>

#include "pc/time.h"

namespace sim {

namespace {

constexpr image::FramePeriod VGA_FRAME{pc::FRAME_TICKS, pc::DOT_CLOCK_HZ};
// zlib's default level: scrolled frames come out within 15 % of the smallest at a fifth of
// the time the smallest takes.
constexpr int LEVEL = 6;

}  // namespace

bool is_gif_path(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".gif";
}

SimRecording::SimRecording(const Recording& r, OutputFile& file, bool four_three)
    : range_(r), file_(&file), renderer_(std::make_unique<render::Renderer>()) {
  if (four_three) stretched_ = std::make_unique<render::FourThree>();
  const int w = four_three ? render::FOUR_THREE_WIDTH : render::WIDTH;
  const int h = four_three ? render::FOUR_THREE_HEIGHT : render::HEIGHT;
  if (is_gif_path(r.path))
    gif_ = std::make_unique<image::GifWriter>(file.stream(), w, h,
                                              image::GifPeriod{VGA_FRAME.numerator, VGA_FRAME.denominator});
  else
    apng_ = std::make_unique<image::ApngWriter>(file.stream(), w, h, VGA_FRAME, LEVEL);
}

bool SimRecording::started() const { return gif_ ? gif_->started() : apng_->started(); }

bool SimRecording::add(std::uint64_t frame, std::string& error) {
  render::ImageView view = render::view(renderer_->image());
  render::Area area = renderer_->changed_area();
  if (stretched_) {
    area = stretched_->update(renderer_->image(), area);
    view = stretched_->view();
  }
  const bool ok = gif_ ? gif_->add_frame(frame, view.pixels, {area.x, area.y, area.w, area.h})
                       : apng_->add_frame(frame, view, area);
  if (ok) return true;
  error = file_->error_line(gif_ ? gif_->error() : apng_->error());
  done_ = true;
  return false;
}

bool SimRecording::present(const pc::Frame& frame, std::string& error) {
  if (done_ || frame.number < range_.from) return true;
  if (frame.number > range_.to) return complete(range_.to + 1, error);
  if (renderer_->render(frame) && !add(frame.number, error)) return false;
  return frame.number < range_.to || complete(range_.to + 1, error);
}

bool SimRecording::finish(const pc::Frame& last, std::string& error) {
  if (done_) return true;
  if (!started()) {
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
  const bool ok = gif_ ? gif_->finish(end) : apng_->finish(end);
  if (!ok) {
    error = file_->error_line(gif_ ? gif_->error() : apng_->error());
    return false;
  }
  return true;
}

}  // namespace sim
