/*
 * Drives the cursor's hiding with made-up times passed to the calls, so the two-second limits are
 * checked to the millisecond without sleeping.
 */
#include "host/window/cursor_timer.h"

#include <gtest/gtest.h>

namespace {

using host::window::CursorTimer;
using namespace std::chrono_literals;
const CursorTimer::Time T0{std::chrono::seconds(100)};

TEST(CursorTimer, HidesTwoSecondsAfterTheLastMoveAndAtOnceInFullScreen) {
  CursorTimer c;
  c.moved(T0);
  EXPECT_TRUE(c.visible(T0 + 1999ms));
  EXPECT_FALSE(c.visible(T0 + 2s));
  EXPECT_EQ(c.deadline(), T0 + 2s);
  c.moved(T0 + 1500ms);  // a move starts the two seconds again
  EXPECT_TRUE(c.visible(T0 + 3s));
  EXPECT_FALSE(c.visible(T0 + 3500ms));

  c.fullscreen(true, T0 + 4s);
  EXPECT_FALSE(c.visible(T0 + 4s)) << "full screen hides it at once";
  EXPECT_FALSE(c.deadline().has_value());
  c.moved(T0 + 5s);
  EXPECT_TRUE(c.visible(T0 + 5s)) << "a move shows it in full screen too";
  EXPECT_FALSE(c.visible(T0 + 7s));
  // The cursor has been hidden since 7 s when full screen is set again; leaving at 9 s starts a
  // new two seconds, which end at 11 s.
  c.fullscreen(true, T0 + 8s);
  c.fullscreen(false, T0 + 9s);
  EXPECT_TRUE(c.visible(T0 + 9s)) << "back in the window it shows, for two seconds";
  EXPECT_FALSE(c.visible(T0 + 11s));
}

}  // namespace
