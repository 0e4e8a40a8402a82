#include "host/window/pace.h"

#include <gtest/gtest.h>

#include "host/common/frame_time.h"

namespace {

using host::window::Pace;
using namespace std::chrono_literals;
const Pace::Time T0{std::chrono::seconds(100)};
const Pace::Duration FRAME = host::frame_duration();  // 14.268 ms
const Pace::Duration REFRESH = 1'000'000'000ns / 60;

TEST(Pace, ItsOwnPaceIsTheWallClock) {
  Pace p;
  EXPECT_FALSE(p.display_locked());
  EXPECT_EQ(p.now(T0 + 5ms), T0 + 5ms);
  p.completed(3, T0);  // never holds the clock back
  EXPECT_EQ(p.wall_at(T0 + 1s), std::optional(T0 + 1s));
  EXPECT_EQ(p.wall_at(Pace::Time::max()), std::optional(Pace::Time::max()));
}

TEST(Pace, DisplayLockedAFrameLastsARefresh) {
  Pace p(REFRESH, FRAME / 2, T0);
  EXPECT_TRUE(p.display_locked());
  // Emulated time runs 60/70.087 as fast as the wall clock.
  EXPECT_NEAR((p.now(T0 + REFRESH * 6) - T0) / 1.0ns, (FRAME * 6) / 1.0ns, 10);
  const auto wall = p.wall_at(T0 + FRAME * 3);
  ASSERT_TRUE(wall.has_value());
  EXPECT_NEAR((*wall - T0) / 1.0ns, (REFRESH * 3) / 1.0ns, 10);
  EXPECT_GE(p.now(*wall), T0 + FRAME * 3);  // the wall time given is never too early
}

TEST(Pace, AFrameWaitingForItsRefreshHoldsTheClockUntilShown) {
  Pace p(REFRESH, FRAME / 2, T0);
  const Pace::Time done = T0 + FRAME;  // frame 1 complete, not shown
  p.completed(1, done);
  const Pace::Time held = done + FRAME / 2;
  EXPECT_EQ(p.now(T0 + 10s), held);  // however late the display is
  EXPECT_EQ(p.wall_at(held + 1ns), std::nullopt);
  EXPECT_TRUE(p.wall_at(held).has_value());
  p.shown(2, T0 + 40ms);  // another frame's showing changes nothing
  EXPECT_EQ(p.now(T0 + 10s), held);
  // Shown: the clock runs on from there at one frame a refresh, never backwards.
  const Pace::Time shown_at = T0 + 40ms;
  p.shown(1, shown_at);
  EXPECT_EQ(p.now(shown_at), held);
  EXPECT_NEAR((p.now(shown_at + REFRESH) - held) / 1.0ns, FRAME / 1.0ns, 10);
  // Released (the display is gone): nothing holds it any more.
  p.completed(2, held + FRAME);
  p.release();
  EXPECT_GT(p.now(shown_at + 10s), held + FRAME * 2);
  EXPECT_TRUE(p.wall_at(held + FRAME * 100).has_value());
}

}  // namespace
