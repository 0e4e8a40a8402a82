#include "host/common/esc_shutdown.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "pc/time.h"

namespace {

using host::EscShutdown;
using Time = EscShutdown::Time;

const auto FRAME = pc::ticks_to_ns(pc::FRAME_TICKS);
const Time T0{std::chrono::seconds(100)};

Time frame(int n) { return T0 + n * FRAME; }

// Calls at frames first..last and records the byte handed out at each.
std::vector<std::optional<std::uint8_t>> run(EscShutdown& d, int first, int last) {
  std::vector<std::optional<std::uint8_t>> out;
  for (int f = first; f <= last; ++f) out.push_back(d.due(frame(f)));
  return out;
}

TEST(EscShutdown, PressesAndReleasesEscHoldingEachLevelThreeFrames) {
  EscShutdown d(3);
  EXPECT_FALSE(d.due(frame(-50)).has_value());  // nothing before it is started
  EXPECT_FALSE(d.deadline().has_value());
  d.start(frame(0));
  const auto got = run(d, 0, 12);
  const std::vector<std::optional<std::uint8_t>> want = {0x01, {}, {},   0x81, {}, {},  0x01,
                                                         {},   {}, 0x81, {},   {}, 0x01};
  EXPECT_EQ(got, want);
  EXPECT_EQ(d.presses(), 3);
  EXPECT_EQ(d.deadline(), frame(15));  // the host sleeps until the next level is due
}

TEST(EscShutdown, LateCallsHandOutOneByteEachAndStartingAgainChangesNothing) {
  EscShutdown d(3);
  d.start(frame(0));
  EXPECT_EQ(d.due(frame(0)), std::optional<std::uint8_t>(0x01));
  d.start(frame(1));  // a second signal or close request
  EXPECT_FALSE(d.due(frame(2)).has_value());
  // The host fell behind: it calls at frame 20; one byte now, the next three frames on.
  EXPECT_EQ(d.due(frame(20)), std::optional<std::uint8_t>(0x81));
  EXPECT_FALSE(d.due(frame(20)).has_value());
  EXPECT_FALSE(d.due(frame(22)).has_value());
  EXPECT_EQ(d.due(frame(23)), std::optional<std::uint8_t>(0x01));
}

// Ending during End on the tutorial needs 34 presses of three frames a level (3 s); the give-up
// is 20 s after the start of the sequence, written out here so that a changed bound shows.
TEST(EscShutdown, GivesUpTwentySecondsAfterTheSequenceBegan) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  EscShutdown d(3);
  EXPECT_FALSE(d.overdue(frame(1'000'000)));  // not while inactive
  d.start(frame(0));
  EXPECT_FALSE(d.overdue(frame(34 * 6)));
  EXPECT_FALSE(d.overdue(T0 + seconds(20) - milliseconds(1)));
  EXPECT_TRUE(d.overdue(T0 + seconds(20)));
  d.start(frame(100));  // a second request does not move the bound
  EXPECT_TRUE(d.overdue(T0 + seconds(20)));
}

// What every host does then: one line on stderr and status 1.
TEST(EscShutdownDeathTest, GivingUpSaysSoAndExitsWithStatusOne) {
  EXPECT_EXIT(EscShutdown::give_up(), testing::ExitedWithCode(1),
              "^velquorinth: the program did not end when asked; stopping it\n$");
}

}  // namespace
