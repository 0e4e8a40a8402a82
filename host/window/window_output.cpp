#include "host/window/window_output.h"

#include <atomic>

#include "host/common/frame_time.h"
#include "host/window/gpu_display.h"
#include "host/window/inline_path.h"
#include "host/window/presenting_thread.h"
#include "host/window/surface_display.h"
#include "host/window/x11_image_display.h"

namespace host::window {

namespace {

// Display-locked: one emulated frame per refresh. An inline display shows a frame the moment it
// is complete; a presenting thread at the refresh after it, half a frame later on average.
std::unique_ptr<Pace> make_pace(const DisplayChoice& choice, const Window& window, TraceLog& trace) {
  const auto frame = host::frame_duration();
  if (choice.pace == Pacing::Emulated) {
    trace.pace("emulated", 1e9 / static_cast<double>(frame.count()));
    return std::make_unique<Pace>();
  }
  long long refresh = window.refresh_ns();
  if (refresh <= 0) refresh = 1'000'000'000LL / 60;
  trace.pace("display", 1e9 / static_cast<double>(refresh));
  const auto lead = choice.path == PathKind::Thread ? frame / 2 : std::chrono::nanoseconds(0);
  return std::make_unique<Pace>(std::chrono::nanoseconds(refresh), lead, std::chrono::steady_clock::now());
}

}  // namespace

WindowOutput::WindowOutput(std::unique_ptr<Pace> pace, const Wakeup& wakeup) : pace_(std::move(pace)) {
  frames_.emplace(*pace_, wakeup);
}

WindowOutput::WindowOutput(FrameDisplay& display, FramePath& path, const Wakeup& wakeup)
    : WindowOutput(std::make_unique<Pace>(), wakeup) {
  display_ = &display;
  path_ = &path;
  frames_->set_path(path_);
}

WindowOutput::~WindowOutput() {
  if (frames_) frames_->set_path(nullptr);
}

std::unique_ptr<WindowOutput> WindowOutput::open(const DisplayChoice& choice, Window& window,
                                                 const X11Connection* x11, const Wakeup& wakeup,
                                                 TraceLog& trace, std::string& error) {
  std::unique_ptr<WindowOutput> out(new WindowOutput(make_pace(choice, window, trace), wakeup));
  WindowOutput* o = out.get();
  const ShownCallback shown = [o, &trace](std::uint64_t number, Rect area,
                                          std::chrono::steady_clock::time_point when) {
    trace.frame(number, area);
    o->frames_->shown(number, when);
  };
  Drawing drawing = choice.display;
  if (drawing == Drawing::Gpu) {
    // The renderer belongs to the thread that makes it: the presenting thread.
    std::atomic<FrameDisplay*> made{nullptr};
    auto thread = std::make_unique<PresentingThread>(
        [&made, &window](std::string& failure) -> std::unique_ptr<FrameDisplay> {
          auto d = GpuDisplay::create(window.get(), failure);
          made = d.get();
          return d;
        },
        shown);
    if (!thread->ready(error)) return nullptr;
    o->display_ = made.load();
    o->threaded_ = true;
    o->own_path_ = std::move(thread);
  } else {
    if (drawing == Drawing::XImage && x11 != nullptr) o->own_display_ = X11ImageDisplay::create(*x11);
    if (drawing == Drawing::XImage && !o->own_display_) {
      // No X connection to draw on, or a visual that does not take our pixels: the window
      // surface, unless the image was asked for by name.
      if (choice.named) {
        error = x11 == nullptr
                    ? "VELQUORINTH_DRAW=x-image: the window has no X connection to draw on"
                    : "VELQUORINTH_DRAW=x-image: the window's visual does not take 32-bit 0xRRGGBB pixels";
        return nullptr;
      }
      drawing = Drawing::Surface;
    }
    if (drawing == Drawing::Surface) o->own_display_ = std::make_unique<SurfaceDisplay>(window.get());
    o->display_ = o->own_display_.get();
    o->own_path_ = std::make_unique<InlinePath>(*o->display_, shown);
  }
  trace.draw(drawing_name(drawing));
  o->path_ = o->own_path_.get();
  o->frames_->set_path(o->path_);
  return out;
}

void WindowOutput::stop() {
  path_->stop();
  frames_->release();
}

}  // namespace host::window
