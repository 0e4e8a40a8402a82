// The window host's presenting and pacing parts driven by the real program on a live emulated
// PC, with a fake display that refreshes at 60 or 75 Hz and whose present blocks until the
// refresh, as a vsync'd present does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/host/window/fake_vsync_host.h"

namespace {

using namespace window_test;
using namespace host::window;
using namespace std::chrono_literals;

TEST(Pacing, AtItsOwnPaceThePassesKeepTheFrameClockAndEachRefreshShowsTheNewestFrame) {
  for (const int hz : {60, 75}) {
    SCOPED_TRACE(std::to_string(hz) + " Hz");
    PacedRun run_;
    run(hz, false, run_);
    ASSERT_EQ(run_.status, 18);
    const Record& r = run_.r;
    ASSERT_GT(r.completed.size(), 80u);
    // Each frame is handed over when the emulated clock completes it, however long the display
    // takes to show one: no lag builds up (a present that held the program back would put it
    // a refresh's difference further behind with every frame, 200 ms by the end). The bounds
    // leave room for a loaded machine; bench/window/vsync_lateness measures it.
    const std::vector<double> late = lateness_ms(run_);
    ASSERT_GT(late.size(), 40u);
    EXPECT_LT(quantile(late, 0.5), 3.0);
    const std::vector<double> last(late.end() - 20, late.end());
    EXPECT_LT(quantile(last, 0.5), 5.0);

    // At each refresh the display shows the newest frame completed when it took one.
    ASSERT_EQ(r.shown.size(), r.show_started.size());
    ASSERT_GT(r.shown.size(), 50u);
    for (std::size_t k = 1; k < r.shown.size(); ++k) {
      EXPECT_GT(r.shown[k].first, r.shown[k - 1].first);
      // The display was free again when the one before was on it: from then on it takes the
      // newest frame there is (its own rendering may take a while, under a sanitizer say).
      const Time free_at = r.shown[k - 1].second;
      std::uint64_t newest = 0;
      for (const auto& [n, at] : r.completed)
        if (at + 1ms <= free_at) newest = std::max(newest, n);
      EXPECT_GE(r.shown[k].first, newest) << "show " << k;
    }
    // A frame is on the display at the refresh after it was taken: at 75 Hz within a refresh of
    // its completion, so none is replaced; at 60 Hz one in seven completes while the display is
    // busy with the one before, and is replaced by the next.
    std::size_t replaced = 0, within_a_refresh = 0;
    for (std::size_t k = 0; k < r.shown.size(); ++k) {
      const auto done = std::find_if(r.completed.begin(), r.completed.end(),
                                     [&](const auto& c) { return c.first == r.shown[k].first; });
      ASSERT_NE(done, r.completed.end());
      const double wait = std::chrono::duration<double, std::milli>(r.shown[k].second - done->second).count();
      if (wait < 1000.0 / hz + 3) ++within_a_refresh;
      if (k > 0) replaced += r.shown[k].first - r.shown[k - 1].first - 1;
    }
    const double share = static_cast<double>(replaced) / static_cast<double>(r.shown.back().first);
    if (hz == 60) {
      EXPECT_NEAR(share, 1 - 60 / 70.087, 0.05);
    } else {
      EXPECT_LT(share, 0.05);  // only frames that looked like the one before
      EXPECT_GT(within_a_refresh, r.shown.size() * 9 / 10);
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
    // One emulated frame a refresh: consecutive frames one refresh apart (a loaded machine may
    // miss one now and then), and the rate the display's, not the emulated 70.087 Hz.
    const double period = 1000.0 / hz;
    std::size_t one_apart = 0;
    for (std::size_t i = 1; i < shown.size(); ++i) {
      const double gap =
          std::chrono::duration<double, std::milli>(r.shown[i].second - r.shown[i - 1].second).count();
      if (gap > period * 0.75 && gap < period * 1.25) ++one_apart;
    }
    EXPECT_GT(one_apart, shown.size() * 9 / 10);
    const double seconds =
        std::chrono::duration<double>(r.shown[shown.size() - 1].second - r.shown.front().second).count();
    const double rate = static_cast<double>(shown.back() - shown.front()) / seconds;
    EXPECT_NEAR(rate, hz, hz * 0.08);
  }
}

}  // namespace
