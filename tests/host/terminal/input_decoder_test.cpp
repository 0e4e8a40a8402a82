// The terminal input decoder: kitty keyboard protocol events, the usual fallback sequences,
// synthetic releases, the lone Esc, the protocol probe and input that is no key.
#include "host/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

using host::terminal::InputDecoder;
using host::terminal::Time;
using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

const Time t0{std::chrono::seconds(1000)};

std::span<const std::uint8_t> bytes_of(const std::string& input) {
  return {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()};
}

// Feeds `input` at t0 and lets every deadline pass: the bytes the decoder sent.
Bytes feed_settled(InputDecoder& d, const std::string& input) {
  Bytes out;
  d.feed(bytes_of(input), t0, out);
  d.expire(t0 + std::chrono::seconds(10), out);
  return out;
}

struct Step {
  int at_ms;
  std::string input;
};

struct Case {
  const char* name;
  bool releases_reported;  // the keyboard protocol's flags were pushed
  std::vector<Step> steps;
  int expire_at_ms;  // a last expire() at this time
  Bytes expected;
};

// Test names and logs show a case by its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Bytes run(const Case& c) {
  InputDecoder d;
  d.set_releases_reported(c.releases_reported);
  Bytes out;
  for (const Step& s : c.steps) {
    d.feed(bytes_of(s.input), t0 + milliseconds(s.at_ms), out);
  }
  d.expire(t0 + milliseconds(c.expire_at_ms), out);
  return out;
}

class KittyEvents : public testing::TestWithParam<Case> {};

TEST_P(KittyEvents, BecomeMakeAndBreakCodes) { EXPECT_EQ(run(GetParam()), GetParam().expected); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Decoder, KittyEvents,
    testing::Values(
        // What kitty sends for a tap of Down and of Enter with flags 11 pushed.
        Case{"DownTap", true, {{0, "\x1b[B"}, {100, "\x1b[1;1:3B"}}, 200, {0xE0, 0x50, 0xE0, 0xD0}},
        Case{"EnterTap", true, {{0, "\x1b[13u"}, {100, "\x1b[13;1:3u"}}, 200, {0x1C, 0x9C}},
        Case{"EscAndTab", true, {{0, "\x1b[27u\x1b[9u"}, {80, "\x1b[27;1:3u\x1b[9;1:3u"}}, 90,
             {0x01, 0x0F, 0x81, 0x8F}},
        Case{"RepeatIsAnotherMake", true, {{0, "\x1b[1;1:1A"}, {60, "\x1b[1;1:2A"}, {90, "\x1b[1;1:3A"}}, 100,
             {0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8}},
        Case{"LeftRightHomeEnd", true,
             {{0, "\x1b[1;1:1D\x1b[1;1:1C\x1b[1;1:1H\x1b[1;1:1F"},
              {50, "\x1b[1;1:3D\x1b[1;1:3C\x1b[1;1:3H\x1b[1;1:3F"}},
             60, {0xE0, 0x4B, 0xE0, 0x4D, 0xE0, 0x47, 0xE0, 0x4F, 0xE0, 0xCB, 0xE0, 0xCD, 0xE0, 0xC7, 0xE0, 0xCF}},
        Case{"PageUpPageDown", true, {{0, "\x1b[5;1:1~\x1b[6~"}, {50, "\x1b[5;1:3~\x1b[6;1:3~"}}, 60,
             {0xE0, 0x49, 0xE0, 0x51, 0xE0, 0xC9, 0xE0, 0xD1}},
        // Num Lock (128) and Caps Lock (64) in the modifiers, Ctrl held: still the same key.
        Case{"LockBitsAndModifiers", true, {{0, "\x1b[1;193:1B"}, {50, "\x1b[1;133:3B"}}, 60,
             {0xE0, 0x50, 0xE0, 0xD0}},
        Case{"KeypadKeysWithoutPrefix", true, {{0, "\x1b[57420u\x1b[57414u"}, {50, "\x1b[57420;1:3u\x1b[57414;1:3u"}},
             60, {0x50, 0xE0, 0x1C, 0xD0, 0xE0, 0x9C}},
        // A release right after the press is held back until the program has seen the key.
        Case{"QuickTapStaysDownThreeFrames", true, {{0, "\x1b[B\x1b[1;1:3B"}}, 42, {0xE0, 0x50}},
        Case{"QuickTapReleasedAfterwards", true, {{0, "\x1b[B\x1b[1;1:3B"}}, 43, {0xE0, 0x50, 0xE0, 0xD0}},
        // Taps due at once are let go in slot order (Up before Down), whatever order they came in.
        Case{"QuickTapsReleasedTogether", true, {{0, "\x1b[B\x1b[A\x1b[1;1:3B\x1b[1;1:3A"}}, 100,
             {0xE0, 0x50, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xD0}},
        Case{"ReleaseOfAKeyNotHeld", true, {{0, "\x1b[1;1:3B\x1b[13;1:3u"}}, 100, {}},
        // Text keys, Ctrl+C, F1 and a bad event type are no key the program reads.
        Case{"OtherKeysDropped", true, {{0, "\x1b[97u\x1b[99;5u\x1b[1;1:1P\x1b[1;1:4B\x1b[3~\x1b[2;1:1~"}}, 5000, {}},
        // A lost release is made up after a long silence.
        Case{"LostReleaseMadeUp", true, {{0, "\x1b[B"}}, 1500, {0xE0, 0x50, 0xE0, 0xD0}},
        // Focus moving away lets every key go.
        Case{"FocusOutReleases", true, {{0, "\x1b[B\x1b[13u"}, {60, "\x1b[O"}}, 61, {0xE0, 0x50, 0x1C, 0x9C, 0xE0, 0xD0}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

class FallbackSequences : public testing::TestWithParam<Case> {};

TEST_P(FallbackSequences, BecomeTapsWithSyntheticReleases) {
  EXPECT_EQ(run(GetParam()), GetParam().expected);
}

// One key each, released by the decoder after the synthetic hold.
Case tap(const char* name, std::string seq, Bytes make) {
  Bytes expected = make;
  Bytes brk = make;
  brk.back() |= 0x80;
  expected.insert(expected.end(), brk.begin(), brk.end());
  return Case{name, false, {{0, std::move(seq)}}, 86, expected};
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, FallbackSequences,
    testing::Values(tap("CsiUp", "\x1b[A", {0xE0, 0x48}), tap("Ss3Down", "\x1bOB", {0xE0, 0x50}),
                    tap("CsiRight", "\x1b[C", {0xE0, 0x4D}), tap("Ss3Left", "\x1bOD", {0xE0, 0x4B}),
                    tap("CsiHome", "\x1b[H", {0xE0, 0x47}), tap("Ss3Home", "\x1bOH", {0xE0, 0x47}),
                    tap("TildeHome1", "\x1b[1~", {0xE0, 0x47}), tap("TildeHome7", "\x1b[7~", {0xE0, 0x47}),
                    tap("CsiEnd", "\x1b[F", {0xE0, 0x4F}), tap("Ss3End", "\x1bOF", {0xE0, 0x4F}),
                    tap("TildeEnd4", "\x1b[4~", {0xE0, 0x4F}), tap("TildeEnd8", "\x1b[8~", {0xE0, 0x4F}),
                    tap("PgUp", "\x1b[5~", {0xE0, 0x49}), tap("PgDn", "\x1b[6~", {0xE0, 0x51}),
                    tap("ShiftedDown", "\x1b[1;2B", {0xE0, 0x50}), tap("Tab", "\t", {0x0F}),
                    tap("BackTab", "\x1b[Z", {0x0F}), tap("Return", "\r", {0x1C}),
                    tap("LineFeed", "\n", {0x1C})),
    [](const auto& info) { return std::string(info.param.name); });

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Timing, FallbackSequences,
    testing::Values(
        Case{"HeldUntilTheHoldEnds", false, {{0, "\x1b[B"}}, 85, {0xE0, 0x50}},
        Case{"RepeatRenewsTheHold", false, {{0, "\x1b[B"}, {60, "\x1b[B"}}, 145, {0xE0, 0x50, 0xE0, 0x50}},
        Case{"RepeatThenRelease", false, {{0, "\x1b[B"}, {60, "\x1b[B"}}, 146, {0xE0, 0x50, 0xE0, 0x50, 0xE0, 0xD0}},
        // A lone Esc is told from the start of a sequence by the time that follows it.
        Case{"LoneEscWaits", false, {{0, "\x1b"}}, 39, {}},
        Case{"LoneEscIsEsc", false, {{0, "\x1b"}}, 40, {0x01}},
        Case{"LoneEscReleased", false, {{0, "\x1b"}, {40, ""}}, 126, {0x01, 0x81}},
        Case{"SequenceSplitAcrossReads", false, {{0, "\x1b"}, {20, "["}, {30, "B"}}, 35, {0xE0, 0x50}},
        Case{"EscThenSequence", false, {{0, "\x1b\x1b[A"}}, 10, {0x01, 0xE0, 0x48}},
        Case{"EscLateBeforeSequence", false, {{0, "\x1b"}, {50, "\x1b[A"}}, 51, {0x01, 0xE0, 0x48}},
        // Alt+x, an over-long or malformed sequence, text and UTF-8: dropped, and the next key works.
        Case{"JunkThenKey", false,
             {{0, "\x1bx\x1b[999999999999999999A\x1b[1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8;9;0;1;2;3;4;5;6;7;8;9B"},
              {1, "\x1b[1$A\x1b[2;2B\xc3\xa4q\x7f\x03\x1b[2;1:9u"},
              {2, "\x1b[A"}},
             3, {0xE0, 0x48}},
        Case{"UnfinishedSequenceTimesOut", false, {{0, "\x1b[1;"}, {50, "B\x1b[B"}}, 51, {0xE0, 0x50}},
        Case{"ControlByteCutsSequence", false, {{0, "\x1b[1\r"}}, 1, {0x1C}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(DecoderProbe, FlagsReplyBeforeDeviceAttributesMeansSupported) {
  struct ProbeCase {
    std::string reply;
    InputDecoder::Probe expected;
  };
  const ProbeCase cases[] = {
      {"\x1b[?0u\x1b[?62;22c", InputDecoder::Probe::Supported},
      {"\x1b[?62;22c", InputDecoder::Probe::Unsupported},
      {"\x1b[?62;22c\x1b[?0u", InputDecoder::Probe::Unsupported},  // too late: the DA1 reply decided
      {"\x1b[?0u", InputDecoder::Probe::Waiting},
      {"\x1b[>1;10;0c", InputDecoder::Probe::Waiting},  // secondary attributes decide nothing
  };
  for (const ProbeCase& c : cases) {
    InputDecoder d;
    const Bytes out = feed_settled(d, c.reply);
    EXPECT_EQ(d.probe(), c.expected) << testing::PrintToString(c.reply);
    EXPECT_TRUE(out.empty()) << "replies are no keys";
  }
}

// The graphics questions' answers are read from the probe's replies, and none is a key; the
// cursor key after them still is. After the probe a string start is Alt with a key again.
TEST(DecoderProbe, GraphicsAnswersAreReadAndAreNoKeys) {
  struct GraphicsCase {
    std::string reply;
    bool kitty, sixel;
    int cell_width, cell_height;
    std::pair<int, int> text_area;
  };
  const GraphicsCase cases[] = {
      {"\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[4;500;800t\x1b[?0u\x1b[?62;4;22c",
       true,
       true,
       10,
       20,
       {800, 500}},
      {"\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\\x1b[?62;22c", false, false, 0, 0, {0, 0}},
      {"\x1b_Gi=7;OK\x1b\\\x1b[?62;4c", false, true, 0, 0, {0, 0}},  // another image's answer
      {"\x1b[4;400;720t\x1b[?1;2c", false, false, 0, 0, {720, 400}},
      {"\x1b]11;rgb:0000/0000/0000\x07\x1b_Gi=31;OK\x1b\\\x1b[?62c", true, false, 0, 0, {0, 0}},
  };
  for (const GraphicsCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.reply));
    InputDecoder d;
    const Bytes out = feed_settled(d, c.reply + "\x1b[B");
    EXPECT_NE(d.probe(), InputDecoder::Probe::Waiting);
    EXPECT_EQ(d.graphics().kitty_graphics, c.kitty);
    EXPECT_EQ(d.graphics().sixel, c.sixel);
    EXPECT_EQ(d.graphics().cell_width, c.cell_width);
    EXPECT_EQ(d.graphics().cell_height, c.cell_height);
    EXPECT_EQ(d.text_area_pixels(), c.text_area);
    EXPECT_EQ(out, (Bytes{0xE0, 0x50, 0xE0, 0xD0})) << "only the Down key, pressed and let go";
  }
  // The probe is over: Alt+_ then Enter is the Enter key, not the start of a string that eats it.
  InputDecoder d;
  feed_settled(d, "\x1b[?62c");
  EXPECT_EQ(feed_settled(d, "\x1b_\r"), (Bytes{0x1C, 0x9C}));
  // A graphics answer after the probe decides nothing.
  feed_settled(d, "\x1b_Gi=31;OK\x1b\\");
  EXPECT_FALSE(d.graphics().kitty_graphics);
}

// Ctrl+C asks to leave and Ctrl+Z to suspend, in either encoding; neither is ever a key, and
// nothing else is either of them.
TEST(DecoderInterrupt, CtrlCAsksToLeaveCtrlZToSuspendAndNeitherIsAKey) {
  struct InterruptCase {
    std::string input;
    bool interrupt;
    bool suspend = false;
  };
  const InterruptCase cases[] = {
      {"\x03", true},                     // the byte a terminal sends without the protocol
      {"\x1b[1;2B\x03", true},            // after a sequence
      {"\x1b[1\x03", true},               // cutting one short
      {"\x1b[99;5u", true},               // the protocol's Ctrl+C
      {"\x1b[99;5:1u", true},             // ... with its event type
      {"\x1b[99;69u\x1b[99;133u", true},  // Caps Lock, Num Lock on
      {"\x1b[99;5:2u", false},            // a repeat: the press already counted
      {"\x1b[99;5:3u", false},            // the release
      {"\x1b[99;6u", false},              // Ctrl+Shift+C: a terminal's copy key
      {"\x1b[99;7u\x1b[99;13u", false},   // with Alt, with Super
      {"\x1b[99u\x1b[99;1u", false},      // a plain c
      {"\x1b[100;5u", false},             // Ctrl+D
      {"c", false},
      {"\x1a", false, true},                       // Ctrl+Z without the protocol
      {"\x1b[1;2B\x1a", false, true},              // after a sequence
      {"\x1b[122;5u", false, true},                // the protocol's Ctrl+Z
      {"\x1b[122;5:1u", false, true},              // ... with its event type
      {"\x1b[122;133u", false, true},              // Num Lock on
      {"\x1b[122;5:2u\x1b[122;5:3u", false},       // a repeat, the release
      {"\x1b[122;6u\x1b[122;3u\x1b[122u", false},  // Ctrl+Shift+Z, Alt+Z, a plain z
      {"\x1b[121;5u\x19", false},                  // Ctrl+Y, in both encodings
      {"z\x1b[99;5u\x1a", true, true},             // both
  };
  for (const InterruptCase& c : cases) {
    InputDecoder d;
    d.set_releases_reported(true);
    const Bytes out = feed_settled(d, c.input);
    EXPECT_EQ(d.take_interrupt(), c.interrupt) << testing::PrintToString(c.input);
    EXPECT_FALSE(d.take_interrupt()) << "taken once";
    EXPECT_EQ(d.take_suspend(), c.suspend) << testing::PrintToString(c.input);
    EXPECT_FALSE(d.take_suspend()) << "taken once";
    const bool down_first = c.input.rfind("\x1b[1;2B", 0) == 0;
    EXPECT_EQ(out, down_first ? (Bytes{0xE0, 0x50, 0xE0, 0xD0}) : Bytes{}) << testing::PrintToString(c.input);
  }
}

// Ctrl+F5 asks for a screenshot; F5 alone, with other modifiers or released does not.
TEST(DecoderScreenshot, CtrlF5AsksForAScreenshotAndIsNoKey) {
  struct ScreenshotCase {
    std::string input;
    bool screenshot;
  };
  const ScreenshotCase cases[] = {
      {"\x1b[15;5~", true},             // xterm's encoding, and the protocol's
      {"\x1b[15;5:1~", true},           // with its event type
      {"\x1b[15;133~", true},           // Num Lock on
      {"\x1b[15;5:3~", false},          // the release
      {"\x1b[15~", false},              // F5
      {"\x1b[15;6~\x1b[15;7~", false},  // with Shift, with Alt
      {"\x1b[17;5~", false},            // Ctrl+F6
  };
  for (const ScreenshotCase& c : cases) {
    InputDecoder d;
    d.set_releases_reported(true);
    const Bytes out = feed_settled(d, c.input);
    EXPECT_EQ(d.take_screenshot(), c.screenshot) << testing::PrintToString(c.input);
    EXPECT_FALSE(d.take_screenshot());
    EXPECT_FALSE(d.take_interrupt());
    EXPECT_TRUE(out.empty()) << testing::PrintToString(c.input);
  }
}

TEST(DecoderDeadline, TellsWhenTheNextReleaseOrTimeoutIsDue) {
  InputDecoder d;
  Bytes out;
  EXPECT_FALSE(d.deadline().has_value());
  const std::string esc = "\x1b";
  d.feed(bytes_of(esc), t0, out);
  EXPECT_EQ(d.deadline(), t0 + InputDecoder::esc_timeout);
  d.expire(*d.deadline(), out);
  EXPECT_EQ(out, (Bytes{0x01}));
  EXPECT_EQ(d.deadline(), t0 + InputDecoder::esc_timeout + InputDecoder::synthetic_hold);
  EXPECT_TRUE(d.any_held());
  d.release_all(out);
  EXPECT_EQ(out, (Bytes{0x01, 0x81}));
  EXPECT_FALSE(d.any_held());
  EXPECT_FALSE(d.deadline().has_value());
}

}  // namespace
