// The page's keys as set-1 bytes: presses, repeats, the minimum hold of a tap, letting go.
#include "host/web/web_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

using host::web::WebKeyboard;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The time `frames` frames after an arbitrary start.
WebKeyboard::Time at(double frames) {
  return WebKeyboard::Time{} + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::duration<double, std::milli>(frames * 14.268));
}

struct Case {
  std::string_view code;
  Bytes make, release;
  bool used;
};

}  // namespace

TEST(WebKeyboard, KeysGiveTheirSet1BytesAndSayWhetherThePackReadsThem) {
  const Case cases[] = {
      {"ArrowDown", {0xE0, 0x50}, {0xE0, 0xD0}, true},
      {"Numpad2", {0x50}, {0xD0}, true},  // the keypad's Down, as the PC sees it
      {"Enter", {0x1C}, {0x9C}, true},
      {"NumpadEnter", {0xE0, 0x1C}, {0xE0, 0x9C}, true},
      {"Escape", {0x01}, {0x81}, true},
      {"Tab", {0x0F}, {0x8F}, true},
      {"PageUp", {0xE0, 0x49}, {0xE0, 0xC9}, true},
      {"KeyA", {0x1E}, {0x9E}, false},
      {"Space", {0x39}, {0xB9}, false},
      {"F5", {0x3F}, {0xBF}, false},
  };
  for (const Case& c : cases) {
    WebKeyboard k;
    Bytes out;
    EXPECT_EQ(k.press(c.code, false, at(10), out), c.used) << c.code;
    EXPECT_EQ(out, c.make) << c.code;
    out.clear();
    EXPECT_EQ(k.release(c.code, at(20), out), c.used) << c.code;
    EXPECT_EQ(out, c.release) << c.code;
    EXPECT_FALSE(k.any_held()) << c.code;
  }
}

TEST(WebKeyboard, UnknownCodesGiveNothing) {
  WebKeyboard k;
  Bytes out;
  for (const std::string_view code : {"", "Lang1", "BrowserBack", "arrowdown"}) {
    EXPECT_FALSE(k.press(code, false, at(1), out)) << code;
    EXPECT_FALSE(k.release(code, at(9), out)) << code;
  }
  EXPECT_TRUE(out.empty());
}

TEST(WebKeyboard, RepeatsAreMakeCodesAgainAndOnlyOfHeldKeys) {
  WebKeyboard k;
  Bytes out;
  // A repeat of a key held since before the program: it never reached the program.
  EXPECT_TRUE(k.press("ArrowUp", true, at(1), out));
  EXPECT_TRUE(out.empty());
  k.press("ArrowUp", false, at(1), out);
  k.press("ArrowUp", true, at(2), out);
  k.press("ArrowUp", true, at(3), out);
  EXPECT_EQ(out, (Bytes{0xE0, 0x48, 0xE0, 0x48, 0xE0, 0x48}));
  out.clear();
  k.release("ArrowUp", at(10), out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xC8}));
  // A release of a key never pressed here (pressed before the page had focus) gives nothing.
  out.clear();
  k.release("ArrowUp", at(11), out);
  EXPECT_TRUE(out.empty());
}

TEST(WebKeyboard, AReleaseWaitsUntilTheKeyWasDownForThreeFrames) {
  WebKeyboard k;
  Bytes out;
  k.press("ArrowDown", false, at(40), out);
  out.clear();
  k.release("ArrowDown", at(40), out);  // a tap: the release came in the frame of the press
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(k.any_held());
  k.release_due(at(41), out);
  k.release_due(at(42), out);
  EXPECT_TRUE(out.empty());
  k.release_due(at(42.99), out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(k.next_release(), at(40) + WebKeyboard::minimum_hold);
  k.release_due(at(43.01), out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xD0}));
  EXPECT_EQ(k.next_release(), std::nullopt);
  EXPECT_FALSE(k.any_held());
  out.clear();
  k.release_due(at(44), out);
  EXPECT_TRUE(out.empty()) << "released once";

  // A key pressed again while its release waits stays down: one hold from its first press.
  k.press("Enter", false, at(50), out);
  k.release("Enter", at(51), out);
  k.press("Enter", false, at(52), out);
  EXPECT_EQ(out, (Bytes{0x1C, 0x1C}));
  out.clear();
  k.release_due(at(52.2), out);
  EXPECT_TRUE(out.empty()) << "still down: pressed again";
  k.release("Enter", at(52.5), out);
  EXPECT_TRUE(out.empty()) << "let go before three frames from the first press";
  k.release_due(at(52.9), out);
  EXPECT_TRUE(out.empty());
  k.release_due(at(53.01), out);
  EXPECT_EQ(out, (Bytes{0x9C}));
}

TEST(WebKeyboard, ReleaseAllLetsGoOfEveryKeyAtOnceAlsoOfWaitingTaps) {
  WebKeyboard k;
  Bytes out;
  k.press("ArrowDown", false, at(5), out);
  k.press("ShiftLeft", false, at(5), out);
  k.press("Tab", false, at(6), out);
  k.release("Tab", at(6), out);  // waits for its minimum hold
  out.clear();
  k.release_all(out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xD0, 0xAA, 0x8F}));
  EXPECT_FALSE(k.any_held());
  out.clear();
  k.release_due(at(100), out);
  k.release("ArrowDown", at(100), out);
  EXPECT_TRUE(out.empty()) << "nothing is released twice";
}
