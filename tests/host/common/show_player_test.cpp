#include "host/common/show_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/time.h"

namespace {

using host::KeyEvent;
using host::ShowPlayer;
using Bytes = std::vector<std::uint8_t>;

const ShowPlayer::Time T0{std::chrono::seconds(10)};
ShowPlayer::Time frame(std::uint64_t f) {
  return T0 + std::chrono::duration_cast<ShowPlayer::Time::duration>(
                  pc::ticks_to_ns(static_cast<pc::Ticks>(f) * pc::FRAME_TICKS));
}

Bytes due(ShowPlayer& p, ShowPlayer::Time now) {
  Bytes out;
  p.due(now, out);
  return out;
}

// Down at frame 5 (E0 50), released at 6; Enter at 20, released at 21.
const std::vector<KeyEvent> SCRIPT = {{5, 0xE0}, {5, 0x50}, {6, 0xE0}, {6, 0xD0}, {20, 0x1C}, {21, 0x9C}};

TEST(ShowPlayer, PlaysTheScriptOnTheFrameClockAndLoops) {
  ShowPlayer p(SCRIPT, T0);
  EXPECT_TRUE(due(p, frame(4)).empty());
  EXPECT_EQ(p.deadline(), frame(5));
  EXPECT_EQ(due(p, frame(5)), (Bytes{0xE0, 0x50}));
  EXPECT_EQ(due(p, frame(6) + ShowPlayer::LATE_LIMIT), (Bytes{0xE0, 0xD0}));  // a host a little late
  EXPECT_EQ(due(p, frame(21)), (Bytes{0x1C, 0x9C}));  // a frame late: what is due, in order
  // One round is 22 frames: the script begins again at frame 22 + 5.
  EXPECT_EQ(p.deadline(), frame(27));
  EXPECT_TRUE(due(p, frame(26)).empty());
  EXPECT_EQ(due(p, frame(27)), (Bytes{0xE0, 0x50}));
}

// The host was stopped (Ctrl+Z, SIGSTOP) or stalled for seconds: the show takes up where it
// was. The key it missed comes now, and the keys after it keep their spacing, so a press and
// its release never come together and the show stays in step with what it plays.
TEST(ShowPlayer, AfterAStopTheShowTakesUpWhereItWas) {
  struct Step {
    std::uint64_t frame;  // the script's, as the show meant it
    Bytes bytes;
    bool operator==(const Step&) const = default;
  };
  struct Case {
    const char* name;
    std::uint64_t played_to;  // frame the host was at before the stop
    std::uint64_t woke_at;    // frame it woke at
    std::vector<Step> rest;   // from the wake-up on, each at its time moved by the stop
  };
  const Case cases[] = {
      {"stopped before the Down",
       0,
       105,
       {{5, {0xE0, 0x50}}, {6, {0xE0, 0xD0}}, {20, {0x1C}}, {21, {0x9C}}, {27, {0xE0, 0x50}}}},
      {"stopped with Down held", 5, 205, {{6, {0xE0, 0xD0}}, {20, {0x1C}}, {21, {0x9C}}, {27, {0xE0, 0x50}}}},
      {"stopped between Enter's press and release",
       20,
       3000,
       {{21, {0x9C}}, {27, {0xE0, 0x50}}, {28, {0xE0, 0xD0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowPlayer p(SCRIPT, T0);
    while (*p.deadline() <= frame(c.played_to)) due(p, *p.deadline());  // each key on its time
    const auto shift = frame(c.woke_at) - *p.deadline();                // the next key was due this long ago
    std::vector<Step> got;
    for (ShowPlayer::Time t = frame(c.woke_at); got.size() < c.rest.size(); t = *p.deadline()) {
      const Bytes b = due(p, t);
      got.push_back({static_cast<std::uint64_t>((t - shift - T0) / host::frame_duration()), b});
      EXPECT_TRUE(due(p, t).empty()) << "each once";
    }
    EXPECT_EQ(got, c.rest);
    EXPECT_GE(*p.deadline() - frame(c.woke_at), host::frame_duration()) << "nothing more due at the wake-up";
  }
}

TEST(ShowPlayer, TheUsersKeyStopsItAndLetsGoOfWhatTheScriptHolds) {
  ShowPlayer p(SCRIPT, T0);
  EXPECT_EQ(due(p, frame(5)), (Bytes{0xE0, 0x50}));  // Down held
  Bytes out;
  p.stop(out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xD0}));
  EXPECT_FALSE(p.playing());
  EXPECT_FALSE(p.deadline().has_value());
  EXPECT_TRUE(due(p, frame(100)).empty());
  out.clear();
  p.stop(out);  // twice changes nothing
  EXPECT_TRUE(out.empty());
}

// Made before the program starts, as the hosts make it: nothing plays, and a key the user
// presses then stops nothing, until start() sets frame 0; a second start moves nothing.
TEST(ShowPlayer, WaitsForItsStart) {
  ShowPlayer p(SCRIPT);
  EXPECT_FALSE(p.playing());
  EXPECT_FALSE(p.deadline().has_value());
  EXPECT_TRUE(due(p, frame(100)).empty());
  Bytes out;
  p.stop(out);
  EXPECT_TRUE(out.empty());
  p.start(T0);
  EXPECT_TRUE(p.playing());
  EXPECT_EQ(p.deadline(), frame(5));
  p.start(frame(50));
  EXPECT_EQ(due(p, frame(5)), (Bytes{0xE0, 0x50}));
  p.stop(out);
  p.start(frame(200));  // once stopped it stays stopped
  EXPECT_FALSE(p.playing());
  EXPECT_TRUE(due(p, frame(300)).empty());
}

// A script frame far beyond any show's length never comes, and nothing before it is disturbed.
TEST(ShowPlayer, AFrameBeyondTheClockNeverComes) {
  ShowPlayer p({{5, 0x1C}, {22'824'479'180'533, 0x9C}}, T0);
  EXPECT_EQ(due(p, frame(5)), Bytes{0x1C});
  EXPECT_EQ(p.deadline(), ShowPlayer::Time::max());
  EXPECT_TRUE(due(p, frame(1'000'000'000)).empty());
}

}  // namespace

namespace {

// Each loop afresh: the round ends one frame after the script's last, the hosts then run the
// program again and rewind the show, which plays from its top at the next start.
TEST(ShowPlayer, ARoundEndsAfterTheScriptAndRewindsToItsTop) {
  ShowPlayer p(SCRIPT);
  EXPECT_FALSE(p.round_end().has_value()) << "not before the start";
  p.start(T0);
  EXPECT_EQ(p.round_end(), frame(22));
  EXPECT_EQ(due(p, frame(5)), (Bytes{0xE0, 0x50}));  // Down held when the loop is cut short
  p.rewind();
  EXPECT_FALSE(p.playing());
  EXPECT_FALSE(p.round_end().has_value());
  Bytes out;
  p.stop(out);
  EXPECT_TRUE(out.empty()) << "a fresh program holds nothing: nothing to let go";
  EXPECT_FALSE(p.playing());
  ShowPlayer q(SCRIPT, T0);
  // Played through frame by frame (a host far behind would have the show re-timed instead).
  std::size_t played = 0;
  for (int f = 0; f <= 21; ++f) played += due(q, frame(f)).size();
  EXPECT_EQ(played, 6u);
  q.rewind();
  q.start(frame(22));  // the next run's frame 0
  // Frame times from a new start, so within a nanosecond of rounding.
  const auto near = [](std::optional<ShowPlayer::Time> a, ShowPlayer::Time b) {
    return a && (*a - b <= std::chrono::nanoseconds(1) && b - *a <= std::chrono::nanoseconds(1));
  };
  EXPECT_TRUE(near(q.deadline(), frame(27))) << "from the script's top";
  EXPECT_EQ(due(q, frame(27) + std::chrono::nanoseconds(1)), (Bytes{0xE0, 0x50}));
  EXPECT_TRUE(near(q.round_end(), frame(44)));
  q.stop(out);
  q.rewind();
  EXPECT_FALSE(q.playing()) << "stopped stays stopped";
  q.start(frame(50));
  EXPECT_FALSE(q.playing());
}

}  // namespace

namespace {

// A host that woke late gets one script frame's keys at a time, and the rest of the script
// waits as long: the program sees a key pressed in one frame and let go in the next.
TEST(ShowPlayer, ALateHostGetsOneFramesKeysAndTheScriptWaitsForIt) {
  ShowPlayer p(SCRIPT, T0);
  const auto one = [&](ShowPlayer::Time now) {
    Bytes out;
    p.due_frame(now, out);
    return out;
  };
  EXPECT_TRUE(one(frame(4)).empty());
  // On time (within a frame): nothing moves.
  EXPECT_EQ(one(frame(5) + std::chrono::milliseconds(5)), (Bytes{0xE0, 0x50}));
  EXPECT_TRUE(one(frame(5) + std::chrono::milliseconds(13)).empty());
  EXPECT_EQ(one(frame(6)), (Bytes{0xE0, 0xD0}));
  // Ten frames late for frame 20: its key, and frame 21's one frame after.
  EXPECT_EQ(one(frame(30)), (Bytes{0x1C}));
  EXPECT_TRUE(one(frame(30)).empty()) << "not at once";
  EXPECT_EQ(one(frame(31)), (Bytes{0x9C}));
  const auto end = p.round_end();
  ASSERT_TRUE(end.has_value());
  EXPECT_GT(*end, frame(31)) << "the round ends one frame after its last key, moved too";
}

}  // namespace
