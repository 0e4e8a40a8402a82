// The highlight pulse, frame by frame, through the simulator.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "tests/scenario/scenario.h"

using namespace scenario;

namespace {

// The red that pulse frame n (the n-th menu pass) writes, or nothing: a fall from 47, then from
// frame 49 on a period of 131 frames — 63 rising writes, a frame at 63, an advance, 63 falling
// writes, a frame at 0 and two advances.
std::optional<int> pulse_red(int n) {
  if (n <= 47) return 47 - n;
  if (n == 48) return std::nullopt;
  const int p = (n - 49) % 131;
  if (p >= 1 && p <= 63) return p;
  if (p >= 66 && p <= 128) return 128 - p;
  return std::nullopt;
}

std::map<std::int64_t, std::vector<Colour>> by_frame(const std::vector<Colour>& loads) {
  std::map<std::int64_t, std::vector<Colour>> m;
  for (const auto& c : loads) m[c.frame].push_back(c);
  return m;
}

}  // namespace

TEST(Pulse, FollowsItsSequenceOverThreePeriods) {
  const int passes = 49 + 3 * 131;
  const auto r = run(Script{}, {}, FIRST_PASS + passes);
  const auto loads = by_frame(colour5_loads(r.trace));
  for (int n = 1; n <= passes; ++n) {
    const std::int64_t frame = FIRST_PASS + n - 1;
    const auto want = pulse_red(n);
    const auto it = loads.find(frame);
    if (!want) {
      EXPECT_TRUE(it == loads.end()) << "pulse frame " << n << " writes nothing";
      continue;
    }
    ASSERT_TRUE(it != loads.end()) << "pulse frame " << n;
    ASSERT_EQ(it->second.size(), 1u) << "one load a frame";
    EXPECT_EQ(it->second[0], (Colour{frame, *want, 0, 0})) << "pulse frame " << n;
  }
  // The stated landmarks, one by one.
  auto red_at = [&](int n) -> std::optional<int> {
    const auto it = loads.find(FIRST_PASS + n - 1);
    if (it == loads.end()) return std::nullopt;
    return it->second[0].red;
  };
  EXPECT_EQ(red_at(1), 46);
  EXPECT_EQ(red_at(47), 0);
  EXPECT_EQ(red_at(48), std::nullopt);
  EXPECT_EQ(red_at(49), std::nullopt);
  EXPECT_EQ(red_at(50), 1);
  EXPECT_EQ(red_at(112), 63);
  EXPECT_EQ(red_at(113), std::nullopt);
  EXPECT_EQ(red_at(114), std::nullopt);
  EXPECT_EQ(red_at(115), 62);
  EXPECT_EQ(red_at(177), 0);
  EXPECT_EQ(red_at(178), std::nullopt);
  EXPECT_EQ(red_at(179), std::nullopt);
  EXPECT_EQ(red_at(180), std::nullopt);
  EXPECT_EQ(red_at(181), 1);
  EXPECT_EQ(red_at(243), 63);
}

TEST(Pulse, StandsStillWhileEnterIsHeldAndThePictureIsShown) {
  // Enter seen in pulse frame 70 (rising, level 21), held until frame 90; the viewer closes with
  // Esc in frame 120.
  Script s;
  s.press(70, "enter");
  s.release(90, "enter");
  s.tap(120, "esc");
  const auto r = run(s, {}, 200);
  const auto after_enter = colour5_loads(r.trace, 71);
  ASSERT_GE(after_enter.size(), 4u);
  // While Enter is held nothing; the viewer loads magenta once.
  EXPECT_EQ(after_enter[0], (Colour{91, 42, 0, 42}));
  // Back in the menu: the level at which the pulse stopped, then the fade goes on from there.
  EXPECT_EQ(after_enter[1].red, 21);
  EXPECT_EQ(after_enter[1].frame, 121);
  // The return takes a retrace for the scroll reset and one for the menu's redraw.
  EXPECT_EQ(after_enter[2], (Colour{124, 22, 0, 0}));
  EXPECT_EQ(after_enter[3], (Colour{125, 23, 0, 0}));
}

TEST(Pulse, OpeningAtFullRedSwitchesToAdvanceAfterTheReturn) {
  // Pulse frame 112 writes 63 (trace frame 113); Enter pressed then is seen in that pass.
  Script s;
  s.tap(112, "enter");
  s.tap(130, "esc");
  const auto r = run(s, {}, 160);
  const auto later = colour5_loads(r.trace, 113);
  ASSERT_GE(later.size(), 3u);
  EXPECT_EQ(later[0], (Colour{114, 42, 0, 42}));
  EXPECT_EQ(later[1], (Colour{131, 63, 0, 0}));
  // The next menu frame (134) writes nothing at 63, the one after that advances, then 62.
  EXPECT_EQ(later[2], (Colour{136, 62, 0, 0}));
}
