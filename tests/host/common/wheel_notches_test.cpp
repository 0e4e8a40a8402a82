/*
 * Feeds wheel turns, whole or fractional, into WheelNotches on a made-up clock and checks which
 * arrow presses come out and when. Turns go in through add(), and take_due() hands out at most one
 * press a call, so the tests poll it as a host would.
 */
#include "host/common/wheel_notches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using host::WheelNotches;
using namespace std::chrono_literals;
const WheelNotches::Time T0{std::chrono::seconds(50)};

// Every press the wheel gives from T0 on, polled each millisecond for `ms`: "D@t" or "U@t",
// t in ms after T0.
std::vector<std::string> presses(WheelNotches& w, int ms,
                                 const std::vector<std::pair<int, double>>& turns = {}) {
  std::vector<std::string> out;
  for (int t = 0; t <= ms; ++t) {
    // Turns are added before the poll of the same millisecond, so a first notch at 5 gives its
    // press at 5.
    for (const auto& [at, n] : turns)
      if (at == t) w.add(n, T0 + std::chrono::milliseconds(t));
    if (const host::Key* k = w.take_due(T0 + std::chrono::milliseconds(t)))
      out.push_back(std::string(k->code == "ArrowDown" ? "D" : "U") + "@" + std::to_string(t));
  }
  return out;
}

// Polls fall on whole milliseconds, so a press due at 114.2 is seen at 115 and the next, due at
// 229.2, at 230. In the touchpad case the sum passes 1 at 60; the 0.2 left over and 0.9 make the
// second notch, which waits until 175.
TEST(WheelNotches, EachNotchOnePressSpacedSoTheMenuTakesEveryOne) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, double>> turns;
    std::vector<std::string> presses;
  };
  // 8 frames of 14.27 ms: 114.2 ms between presses.
  const std::vector<Case> cases = {
      {"one notch down, at once", {{0, 1}}, {"D@0"}},
      {"one notch up", {{5, -1}}, {"U@5"}},
      {"three quick notches: three presses, spaced", {{0, 1}, {10, 1}, {20, 1}}, {"D@0", "D@115", "D@230"}},
      {"a fast spin waits three notches at most", {{0, 10}}, {"D@0", "D@115", "D@230"}},
      {"a touchpad's small steps add up to notches",
       {{0, 0.3}, {20, 0.3}, {40, 0.3}, {60, 0.3}, {80, 0.9}},
       {"D@60", "D@175"}},
      {"turning back drops what waited", {{0, 3}, {50, -1}}, {"D@0", "U@115"}},
      {"a fraction long forgotten does not add up", {{0, 0.6}, {900, 0.6}}, {}},
      {"nothing, and no number, is no notch", {{0, 0}, {1, std::nan("")}}, {}},
  };
  for (const Case& c : cases) {
    WheelNotches w;
    EXPECT_EQ(presses(w, 1000, c.turns), c.presses) << c.what;
    // A leftover fraction, such as the 0.6 added at 900, sets no deadline.
    EXPECT_FALSE(w.deadline().has_value()) << c.what << ": nothing left waiting";
  }
}

TEST(WheelNotches, TheDeadlineIsTheNextPressAndClearDropsAll) {
  WheelNotches w;
  w.add(2, T0);
  ASSERT_NE(w.take_due(T0), nullptr);
  EXPECT_EQ(w.deadline(), T0 + WheelNotches::SPACING);
  EXPECT_EQ(w.take_due(T0 + WheelNotches::SPACING - 1ns), nullptr);
  // The second notch is still waiting here, so the null a second later shows that clear() dropped
  // it.
  w.clear();
  EXPECT_FALSE(w.deadline().has_value());
  EXPECT_EQ(w.take_due(T0 + 1s), nullptr);
}

}  // namespace
