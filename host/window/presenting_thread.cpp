#include "host/window/presenting_thread.h"

#include "render/render.h"

namespace host::window {

PresentingThread::PresentingThread(MakeDisplay make, ShownCallback shown) : shown_(std::move(shown)) {
  thread_ = std::thread([this, make = std::move(make)]() mutable { run(std::move(make)); });
}

PresentingThread::~PresentingThread() {
  stop();
  thread_.join();
}

bool PresentingThread::ready(std::string& error) {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return state_ != State::Starting; });
  error = error_;
  return state_ == State::Ready;
}

void PresentingThread::frame(const pc::Frame& frame, bool every) {
  {
    const std::lock_guard lock(mutex_);
    if (stop_) return;
    vga_ = *frame.vga;
    number_ = frame.number;
    fresh_ = true;
    every_ = every;
  }
  cv_.notify_one();
}

void PresentingThread::redraw() {
  {
    const std::lock_guard lock(mutex_);
    redraw_ = true;
  }
  cv_.notify_one();
}

void PresentingThread::stop() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_one();
}

void PresentingThread::run(MakeDisplay make) {
  std::string error;
  std::unique_ptr<FrameDisplay> display = make(error);
  {
    const std::lock_guard lock(mutex_);
    state_ = display ? State::Ready : State::Failed;
    error_ = error;
  }
  cv_.notify_all();
  if (!display) return;
  render::Renderer renderer;
  pc::VgaState vga;
  bool any = false;
  for (;;) {
    std::uint64_t number = 0;
    bool fresh = false, every = false;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return stop_ || fresh_ || redraw_; });
      if (stop_) return;
      if (fresh_) {
        vga = vga_;
        number = number_;
        every = every_;
        fresh = true;
        fresh_ = false;
      }
      redraw_ = false;
    }
    if (!fresh) {
      if (any && display->needs_redraw()) display->show(renderer.image(), {});
      continue;
    }
    const bool changed = renderer.render(pc::Frame{number, &vga});
    any = true;
    if (!changed && !every && !display->needs_redraw()) continue;
    const render::Area a = renderer.changed_area();
    const Rect area{a.x, a.y, a.w, a.h};
    display->show(renderer.image(), area);
    if (shown_) shown_(number, area, std::chrono::steady_clock::now());
  }
}

}  // namespace host::window
