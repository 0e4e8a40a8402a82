#include "host/common/tap_hold.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::TapHold;
using namespace std::chrono_literals;
const TapHold::Time T0{std::chrono::seconds(50)};

std::vector<std::uint16_t> due(TapHold& t, TapHold::Time now) {
  std::vector<std::uint16_t> keys;
  t.take_due(now, keys);
  return keys;
}

TEST(TapHold, ATapStaysDownThreeFramesAndALongPressGoesAtOnce) {
  TapHold t;
  t.press(81, T0);
  EXPECT_FALSE(t.release(81, T0 + 1ms));  // a tap: held back
  EXPECT_EQ(t.deadline(), T0 + host::MINIMUM_KEY_HOLD);
  EXPECT_TRUE(due(t, T0 + 42ms).empty());
  EXPECT_EQ(due(t, T0 + 43ms), std::vector<std::uint16_t>{81});
  EXPECT_FALSE(t.deadline().has_value());

  t.press(41, T0 + 100ms);
  EXPECT_TRUE(t.release(41, T0 + 200ms));  // held long enough: released now
  EXPECT_TRUE(t.release(7, T0 + 200ms));   // never pressed here: nothing to hold back
}

TEST(TapHold, TapsInQuickSuccessionAreOneHoldAndReleasesComeOutInOrder) {
  TapHold t;
  t.press(81, T0);
  EXPECT_FALSE(t.release(81, T0));
  t.press(81, T0 + 1ms);  // pressed again before its release went out
  EXPECT_FALSE(t.deadline().has_value());
  EXPECT_FALSE(t.release(81, T0 + 2ms));
  t.press(82, T0 + 10ms);
  EXPECT_FALSE(t.release(82, T0 + 11ms));
  EXPECT_EQ(due(t, T0 + 60ms), (std::vector<std::uint16_t>{81, 82}));

  t.press(40, T0 + 100ms);
  EXPECT_FALSE(t.release(40, T0 + 101ms));
  t.clear();  // focus lost: every key was let go already
  EXPECT_TRUE(due(t, T0 + 200ms).empty());
}

}  // namespace
