#include "host/window/key_map.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using host::window::set1_bytes;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(SDL_Scancode s, bool pressed) {
  const auto bytes = set1_bytes(s, pressed);  // the view must not outlive it
  const auto v = bytes.view();
  return {v.begin(), v.end()};
}

struct Case {
  SDL_Scancode key;
  Bytes make, brk;
};

TEST(KeyMap, MakeAndBreakBytes) {
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, {0x01}, {0x81}},
      {SDL_SCANCODE_A, {0x1E}, {0x9E}},
      {SDL_SCANCODE_Q, {0x10}, {0x90}},
      {SDL_SCANCODE_Z, {0x2C}, {0xAC}},
      {SDL_SCANCODE_1, {0x02}, {0x82}},
      {SDL_SCANCODE_0, {0x0B}, {0x8B}},
      {SDL_SCANCODE_TAB, {0x0F}, {0x8F}},
      {SDL_SCANCODE_RETURN, {0x1C}, {0x9C}},
      {SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
      {SDL_SCANCODE_F1, {0x3B}, {0xBB}},
      {SDL_SCANCODE_F10, {0x44}, {0xC4}},
      {SDL_SCANCODE_F12, {0x58}, {0xD8}},
      {SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
      {SDL_SCANCODE_LALT, {0x38}, {0xB8}},
      {SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
      // The cursor block, keypad Enter and slash, right Ctrl and Alt: behind E0.
      {SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
      {SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
      {SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
      {SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
      {SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
      {SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
      {SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
      {SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
      {SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}},
      {SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
      // The keypad's own keys share the cursor block's codes, without the prefix.
      {SDL_SCANCODE_KP_8, {0x48}, {0xC8}},
      {SDL_SCANCODE_KP_2, {0x50}, {0xD0}},
      {SDL_SCANCODE_KP_7, {0x47}, {0xC7}},
      {SDL_SCANCODE_KP_4, {0x4B}, {0xCB}},
      {SDL_SCANCODE_KP_6, {0x4D}, {0xCD}},
      {SDL_SCANCODE_KP_3, {0x51}, {0xD1}},
      {SDL_SCANCODE_KP_PERIOD, {0x53}, {0xD3}},
      {SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
      {SDL_SCANCODE_PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      // Pause sends its whole sequence on press and nothing when let go.
      {SDL_SCANCODE_PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      // Keys a PC keyboard does not have send nothing.
      {SDL_SCANCODE_F13, {}, {}},
      {SDL_SCANCODE_AUDIONEXT, {}, {}},
      {SDL_SCANCODE_UNKNOWN, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    EXPECT_EQ(bytes_of(c.key, true), c.make);
    EXPECT_EQ(bytes_of(c.key, false), c.brk);
  }
}

// Over every scancode: a break is the make with bit 7 set on the code byte, the prefix kept, and
// no two keys share a code (apart from the two names of the key beside Enter).
TEST(KeyMap, BreaksMirrorMakesAndCodesAreUnique) {
  std::map<Bytes, SDL_Scancode> seen;
  for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
    const auto s = static_cast<SDL_Scancode>(i);
    if (s == SDL_SCANCODE_PAUSE || s == SDL_SCANCODE_PRINTSCREEN) continue;
    const Bytes make = bytes_of(s, true), brk = bytes_of(s, false);
    SCOPED_TRACE(SDL_GetScancodeName(s));
    ASSERT_EQ(make.size(), brk.size());
    if (make.empty()) continue;
    ASSERT_LE(make.size(), 2u);
    if (make.size() == 2) {
      EXPECT_EQ(make[0], 0xE0);
    }
    EXPECT_EQ(make.back() & 0x80, 0);
    EXPECT_EQ(brk.back(), make.back() | 0x80);
    EXPECT_EQ(Bytes(brk.begin(), brk.end() - 1), Bytes(make.begin(), make.end() - 1));
    const auto [it, fresh] = seen.emplace(make, s);
    if (!fresh) {
      const bool backslash_alias = (it->second == SDL_SCANCODE_BACKSLASH && s == SDL_SCANCODE_NONUSHASH);
      EXPECT_TRUE(backslash_alias) << "shares its code with " << SDL_GetScancodeName(it->second);
    }
  }
  EXPECT_GT(seen.size(), 90u);  // the whole PC keyboard, not a few keys
}

}  // namespace
