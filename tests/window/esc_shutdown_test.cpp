#include "host/common/esc_shutdown.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using host::EscShutdown;

// Feeds frames first..last and records the byte handed out at each.
std::vector<std::optional<std::uint8_t>> run(EscShutdown& d, std::uint64_t first, std::uint64_t last) {
  std::vector<std::optional<std::uint8_t>> out;
  for (std::uint64_t f = first; f <= last; ++f) out.push_back(d.due(f));
  return out;
}

TEST(EscShutdown, PressesAndReleasesEscHoldingEachLevelThreeFrames) {
  EscShutdown d(3);
  EXPECT_FALSE(d.due(50).has_value());  // nothing before it is started
  d.start(100);
  const auto got = run(d, 100, 112);
  const std::vector<std::optional<std::uint8_t>> want = {
      0x01, {}, {}, 0x81, {}, {}, 0x01, {}, {}, 0x81, {}, {}, 0x01};
  EXPECT_EQ(got, want);
  EXPECT_EQ(d.presses(), 3);
}

TEST(EscShutdown, LateCallsHandOutOneByteEachAndStartingAgainChangesNothing) {
  EscShutdown d(3);
  d.start(10);
  EXPECT_EQ(d.due(10), std::optional<std::uint8_t>(0x01));
  d.start(11);  // a second signal or close request
  EXPECT_FALSE(d.due(12).has_value());
  // The host fell behind: frame 30 arrives at once; one byte now, the next three frames on.
  EXPECT_EQ(d.due(30), std::optional<std::uint8_t>(0x81));
  EXPECT_FALSE(d.due(30).has_value());
  EXPECT_FALSE(d.due(32).has_value());
  EXPECT_EQ(d.due(33), std::optional<std::uint8_t>(0x01));
}

// Ending during End on the tutorial needs 34 presses of three frames a level; the give-up is a
// time bound far beyond that, counted from the start of the sequence.
TEST(EscShutdown, GivesUpOnlyLongAfterTheLongestMotion) {
  EscShutdown d(3);
  EXPECT_FALSE(d.overdue(1'000'000));  // not while inactive
  d.start(500);
  EXPECT_FALSE(d.overdue(500 + 34 * 6));
  EXPECT_FALSE(d.overdue(500 + EscShutdown::GIVE_UP_FRAMES - 1));
  EXPECT_TRUE(d.overdue(500 + EscShutdown::GIVE_UP_FRAMES));
  d.start(900);  // a second request does not move the bound
  EXPECT_TRUE(d.overdue(500 + EscShutdown::GIVE_UP_FRAMES));
}

}  // namespace
