// The window host's presenting and pacing parts driven by the real program on a live emulated
// PC, with a fake display that refreshes at 60 or 75 Hz and whose present blocks until the
// refresh, as a vsync'd present does.
#include <poll.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "host/common/esc_shutdown.h"
#include "host/common/realtime_run.h"
#include "host/window/pace.h"
#include "host/window/paced_frames.h"
#include "host/window/presenting_thread.h"
#include "host/window/wakeup.h"
#include "pc/host.h"
#include "pc/time.h"

namespace {

using namespace host::window;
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
  Time now() const override { return frames_.now(); }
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
      if (wall) ms = static_cast<int>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(*wall - Clock::now()).count()));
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

const Clock::duration FRAME = pc::ticks_to_ns(pc::FRAME_TICKS);

struct PacedRun {
  int status = 0;
  Time start{};  // the emulated clock's start (wall time, at its own pace)
  Record r;
};

void run(int hz, bool locked, PacedRun& out) {
  const Clock::duration period = std::chrono::nanoseconds(1'000'000'000 / hz);
  const Time t0 = Clock::now();
  Pace pace = locked ? Pace(period, FRAME / 2, t0) : Pace();
  const Wakeup wakeup;
  PacedFrames frames(pace, wakeup);
  {
    PresentingThread thread([&](std::string&) { return std::make_unique<FakeVsyncDisplay>(period, t0, out.r); },
                            [&](std::uint64_t n, Rect, Time when) {
                              {
                                const std::lock_guard lock(out.r.mutex);
                                out.r.shown.emplace_back(n, when);
                              }
                              frames.shown(n, when);
                            });
    std::string error;
    ASSERT_TRUE(thread.ready(error)) << error;
    frames.set_path(&thread);
    FakeWindowHost host(frames, wakeup, out.r, 1500ms);
    out.status = host::run_realtime(host);
    frames.set_path(nullptr);
  }
  out.start = frames.start();
}

double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

TEST(Pacing, AtItsOwnPaceThePassesKeepTheFrameClockAndEachRefreshShowsTheNewestFrame) {
  for (const int hz : {60, 75}) {
    SCOPED_TRACE(std::to_string(hz) + " Hz");
    PacedRun run_;
    run(hz, false, run_);
    ASSERT_EQ(run_.status, 18);
    const Record& r = run_.r;
    ASSERT_GT(r.completed.size(), 80u);
    // Each frame is handed over when the emulated clock completes it, however long the display
    // takes to show one.
    std::vector<double> late;
    for (const auto& [n, at] : r.completed) {
      if (at >= r.shutdown_at) break;  // the Esc presses that end the program
      const Time due = run_.start + pc::ticks_to_ns(pc::retrace_end(static_cast<std::int64_t>(n)));
      late.push_back(std::chrono::duration<double, std::milli>(at - due).count());
    }
    EXPECT_LT(quantile(late, 0.5), 2.0);
    EXPECT_LT(quantile(late, 0.95), 5.0);
    EXPECT_LT(late.back(), 5.0);  // no lag built up over the run

    // At each refresh the display shows the newest frame completed when it took one.
    ASSERT_EQ(r.shown.size(), r.show_started.size());
    ASSERT_GT(r.shown.size(), 50u);
    for (std::size_t k = 0; k < r.shown.size(); ++k) {
      if (k > 0) {
        EXPECT_GT(r.shown[k].first, r.shown[k - 1].first);
      }
      std::uint64_t newest = 0;
      for (const auto& [n, at] : r.completed)
        if (at + 1ms <= r.show_started[k]) newest = std::max(newest, n);
      EXPECT_GE(r.shown[k].first, newest) << "show " << k;
    }
    // A frame is on the display at the refresh after it was taken: at 75 Hz within a refresh of
    // its completion, so none is replaced; at 60 Hz one in seven completes while the display is
    // busy with the one before, and is replaced by the next.
    std::size_t replaced = 0;
    for (std::size_t k = 0; k < r.shown.size(); ++k) {
      const auto done = std::find_if(r.completed.begin(), r.completed.end(),
                                     [&](const auto& c) { return c.first == r.shown[k].first; });
      ASSERT_NE(done, r.completed.end());
      const double wait = std::chrono::duration<double, std::milli>(r.shown[k].second - done->second).count();
      if (hz == 75) {
        EXPECT_LT(wait, 1000.0 / hz + 3) << "frame " << r.shown[k].first;
      }
      if (k > 0) replaced += r.shown[k].first - r.shown[k - 1].first - 1;
    }
    const double share = static_cast<double>(replaced) / static_cast<double>(r.shown.back().first);
    if (hz == 60) {
      EXPECT_NEAR(share, 1 - 60 / 70.087, 0.05);
    } else {
      EXPECT_LT(share, 0.05);  // only frames that looked like the one before
    }
  }
}

TEST(Pacing, DisplayLockedEveryFrameIsShownOnceAndTheEmulatedRateIsTheDisplays) {
  for (const int hz : {60, 75}) {
    SCOPED_TRACE(std::to_string(hz) + " Hz");
    PacedRun run_;
    run(hz, true, run_);
    ASSERT_EQ(run_.status, 18);
    const Record& r = run_.r;
    ASSERT_GT(r.shown.size(), 60u);
    // Every completed frame, each once, in order, while the menu pulses (once the Esc presses
    // come the program may wait with nothing changing, and frames that look alike are one).
    std::vector<std::uint64_t> completed, shown;
    for (const auto& c : r.completed)
      if (c.second < r.shutdown_at) completed.push_back(c.first);
    for (const auto& s : r.shown)
      if (s.first <= completed.back()) shown.push_back(s.first);
    // (The last may still be on its way when the program ends and the window goes.)
    ASSERT_LE(completed.size() - shown.size(), 1u);
    completed.resize(shown.size());
    EXPECT_EQ(shown, completed);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], shown[i - 1] + 1);
    // One emulated frame a refresh.
    const double seconds =
        std::chrono::duration<double>(r.shown[shown.size() - 1].second - r.shown.front().second).count();
    const double rate = static_cast<double>(shown.back() - shown.front()) / seconds;
    EXPECT_NEAR(rate, hz, hz * 0.03);
  }
}

}  // namespace
