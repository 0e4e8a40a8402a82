// What the web keyboard's tests leave to the host-neutral part: several taps due in one call,
// a key held on beside them, and a key whose release sends no bytes.
#include "host/common/held_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::HeldKeys;
using host::key;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;
const HeldKeys::Time T0{std::chrono::seconds(50)};

TEST(HeldKeys, TapsDueTogetherBreakInOneCallEarliestFirstWhileAHeldKeyStaysDown) {
  HeldKeys k;
  Bytes out;
  k.press(key("ArrowDown"), T0, out);
  k.press(key("Escape"), T0 + 5ms, out);
  k.press(key("Tab"), T0 + 10ms, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0x50, 0x01, 0x0F}));
  out.clear();
  k.release(key("Escape"), T0 + 6ms, out);  // taps: held back
  k.release(key("ArrowDown"), T0 + 7ms, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(k.deadline(), T0 + host::MINIMUM_KEY_HOLD);

  k.release_due(T0 + 100ms, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xD0, 0x81}));
  EXPECT_FALSE(k.held(key("ArrowDown")));
  EXPECT_FALSE(k.held(key("Escape")));
  EXPECT_TRUE(k.held(key("Tab")));
  EXPECT_FALSE(k.deadline().has_value());
  out.clear();
  k.release_all(out);
  EXPECT_EQ(out, (Bytes{0x8F}));
  EXPECT_FALSE(k.any_held());
}

TEST(HeldKeys, PauseSendsItsSequenceOnPressAndNothingOnReleaseYetIsLetGo) {
  HeldKeys k;
  Bytes out;
  k.press(key("Pause"), T0, out);
  EXPECT_EQ(out, (Bytes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
  out.clear();
  k.release(key("Pause"), T0 + 1ms, out);
  k.release_due(T0 + 100ms, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(k.any_held());
}

}  // namespace
