/*
 * Hands frames to a display that lives on a thread of its own. The constructor starts run(), which
 * makes the display and publishes the outcome for ready(). After that frame(), redraw() and stop()
 * set flags under mutex_ and signal cv_, and the loop in run() acts on them. There is a single
 * slot, so a newer frame overwrites one not yet taken.
 */
#include "host/window/presenting_thread.h"

#include "host/window/inline_path.h"

namespace host::window {

PresentingThread::PresentingThread(MakeDisplay make, ShownCallback shown) : shown_(std::move(shown)) {
  thread_ = std::thread([this, make = std::move(make)] { run(make); });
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

void PresentingThread::run(const MakeDisplay& make) {
  std::string error;
  std::unique_ptr<FrameDisplay> display = make(error);
  {
    const std::lock_guard lock(mutex_);
    state_ = display ? State::Ready : State::Failed;
    error_ = error;
  }
  cv_.notify_all();
  if (!display) return;
  // Rendered and shown here as the inline path does on the program's thread.
  InlinePath path(*display, shown_);
  pc::VgaState vga;
  for (;;) {
    std::uint64_t number = 0;
    bool fresh = false, every = false;
    {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [&] { return stop_ || fresh_ || redraw_; });
      // Stop wins over a frame still in the slot, which is then not shown.
      if (stop_) return;
      if (fresh_) {
        // Copied out under the lock, so that rendering and a long wait for the refresh happen
        // without it.
        vga = vga_;
        number = number_;
        every = every_;
        fresh = true;
        fresh_ = false;
      }
      // Cleared with a fresh frame too: InlinePath::frame draws even an unchanged picture when the
      // display needs it.
      redraw_ = false;
    }
    if (fresh) {
      path.frame(pc::Frame{number, &vga}, every);
    } else {
      path.redraw();
    }
  }
}

}  // namespace host::window
