// A live host without a window for the presenting and pacing parts: the real program on a live
// emulated PC, a fake display that refreshes at a given rate and whose present blocks until the
// refresh, as a vsync'd present does. For the pacing tests and the lateness benchmark.
#pragma once
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/common/esc_shutdown.h"
#include "host/common/frame_time.h"
#include "host/common/realtime_run.h"
#include "host/common/wakeup.h"
#include "host/window/pace.h"
#include "host/window/paced_frames.h"
#include "host/window/presenting_thread.h"
#include "pc/host.h"

namespace window_test {

using namespace host::window;
using host::Wakeup;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;

struct Record {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, Time>> completed;  // frame handed over, wall time
  std::vector<Time> show_started;                         // a present began (the frame was taken)
  std::vector<std::pair<std::uint64_t, Time>> shown;      // frame on the display, its refresh
  Time shutdown_at = Time::max();
};

// Refreshes every `period` from `t0`; a present returns at the next refresh.
class FakeVsyncDisplay final : public FrameDisplay {
 public:
  FakeVsyncDisplay(Clock::duration period, Time t0, Record& r) : period_(period), t0_(t0), r_(r) {}
  void show(const render::Image&, Rect) override {
    const Time now = Clock::now();
    {
      const std::lock_guard lock(r_.mutex);
      r_.show_started.push_back(now);
    }
    const auto k = (now - t0_) / period_ + 1;
    std::this_thread::sleep_until(t0_ + k * period_);
  }
  bool needs_redraw() const override { return false; }
  void invalidate() override {}

 private:
  Clock::duration period_;
  Time t0_;
  Record& r_;
};

// A live host without a window: frames to the paced path, sleeps on the wake-up descriptor,
// and after `run_for` ends the program with Esc presses as a closed window does.
class FakeWindowHost final : public pc::Host {
 public:
  FakeWindowHost(PacedFrames& frames, const Wakeup& wakeup, Record& r, Clock::duration run_for)
      : frames_(frames), wakeup_(wakeup), r_(r), end_at_(Clock::now() + run_for) {}

  void present(const pc::Frame& frame) override {
    if (frame.number > 0) {
      const std::lock_guard lock(r_.mutex);
      r_.completed.emplace_back(frame.number, Clock::now());
    }
    frames_.present(frame);
  }
  Time now() override { return frames_.now(); }
  void wait(Time deadline, std::vector<std::uint8_t>& bytes) override {
    for (;;) {
      const Time now = frames_.now();
      if (!shutdown_.active() && Clock::now() >= end_at_) {
        shutdown_.start(now);
        r_.shutdown_at = Clock::now();
      }
      if (const auto b = shutdown_.due(now)) bytes.push_back(*b);
      if (!bytes.empty() || now >= deadline) return;
      const Time until = std::min(deadline, shutdown_.deadline().value_or(end_at_));
      const auto wall = frames_.wall_time(until);
      pollfd fd{wakeup_.fd(), POLLIN, 0};
      int ms = -1;
      if (wall)
        ms = static_cast<int>(std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(*wall - Clock::now()).count()));
      if (poll(&fd, 1, ms) > 0) wakeup_.take();
    }
  }

 private:
  PacedFrames& frames_;
  const Wakeup& wakeup_;
  Record& r_;
  Time end_at_;
  host::EscShutdown shutdown_{3};
};

inline const Clock::duration FRAME = host::frame_duration();

struct PacedRun {
  int status = 0;
  Time start{};  // the emulated clock's start (wall time, at its own pace)
  Record r;
};

// Runs the program for 1.5 s shown on a fake display refreshing `hz` times a second, then ends it.
inline void run(int hz, bool locked, PacedRun& out) {
  const Clock::duration period = std::chrono::nanoseconds(1'000'000'000 / hz);
  const Time t0 = Clock::now();
  Pace pace = locked ? Pace(period, FRAME / 2, t0) : Pace();
  const Wakeup wakeup;
  PacedFrames frames(pace, wakeup);
  {
    PresentingThread thread(
        [&](std::string&) { return std::make_unique<FakeVsyncDisplay>(period, t0, out.r); },
        [&](std::uint64_t n, Rect, Time when) {
          {
            const std::lock_guard lock(out.r.mutex);
            out.r.shown.emplace_back(n, when);
          }
          frames.shown(n, when);
        });
    std::string error;
    if (!thread.ready(error)) return;
    frames.set_path(&thread);
    FakeWindowHost host(frames, wakeup, out.r, 1500ms);
    out.status = host::run_realtime(host);
    frames.set_path(nullptr);
  }
  out.start = frames.start();
}

// How late each pass handed its frame over, in milliseconds after the emulated clock completed
// it, up to the Esc presses that end the program.
inline std::vector<double> lateness_ms(const PacedRun& run) {
  std::vector<double> late;
  for (const auto& [n, at] : run.r.completed) {
    if (at >= run.r.shutdown_at) break;
    const Time due = run.start + host::frame_end(n);
    late.push_back(std::chrono::duration<double, std::milli>(at - due).count());
  }
  return late;
}

// The value a share `q` of the way up `v` sorted; 0 for none.
inline double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

}  // namespace window_test
