// The menu through the simulator: start-up screen, the navigation graph, key repeat and keys
// held together. Every run is a fresh process.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/scenario/scenario.h"

using namespace scenario;

namespace {

// Where each key leads from each entry.
struct KeyTargets {
  const char* key;
  std::array<int, 12> target;
};
const KeyTargets TARGETS[] = {
    {"up", {0, 0, 3, 1, 2, 2, 2, 2, 2, 4, 4, 4}},
    {"down", {1, 3, 4, 2, 9, 9, 9, 9, 9, 9, 10, 11}},
    {"left", {0, 1, 2, 3, 4, 4, 5, 6, 7, 9, 9, 10}},
    {"right", {0, 1, 2, 3, 5, 6, 7, 8, 8, 10, 11, 11}},
    {"tab", {0, 1, 2, 3, 5, 6, 7, 8, 8, 10, 11, 11}},
    {"home", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"pgup", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"end", {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11}},
    {"pgdn", {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11}},
};

}  // namespace

TEST(Menu, FirstFrameShowsTheMenuWithEntry0Highlighted) {
  const auto r = run(Script{}, {0, 1, 2}, 3);
  EXPECT_EQ(r.status, 124);
  EXPECT_EQ(r.dumps.at(1), menu_screen(0));
  EXPECT_EQ(r.dumps.at(2), menu_screen(0));
  EXPECT_EQ(selection(r.dumps.at(0)), -1) << "frame 0 is the screen the program starts on";
  for (std::uint16_t cell : r.dumps.at(0)) ASSERT_EQ(cell, 0x0720);
  // Start-up: keyboard taken over, no mode set on a display already in mode 3, cursor hidden.
  std::vector<std::string> ints;
  for (const auto& t : r.trace)
    if (t.kind == "int") ints.push_back(t.text);
  ASSERT_GE(ints.size(), 5u);
  EXPECT_EQ(ints[0], "10 ax=0800 bx=0000 cx=0000 dx=0000");
  EXPECT_EQ(ints[1], "21 ax=3509 bx=0000 cx=0000 dx=0000");
  EXPECT_EQ(ints[2].substr(0, 10), "21 ax=2509");
  EXPECT_EQ(ints[3], "10 ax=0f00 bx=0000 cx=0000 dx=0000");
  EXPECT_EQ(ints[4], "10 ax=0100 bx=0000 cx=0700 dx=0000");
}

TEST(Menu, EveryKeyFromEveryEntryFollowsTheGraph) {
  for (const auto& k : TARGETS) {
    for (int entry = 0; entry < 12; ++entry) {
      Script s;
      const std::uint64_t f = walk_to(s, entry);
      s.tap(f, k.key);
      const auto r = run(s, {f, f + 1, f + 8}, f + 9);
      ASSERT_EQ(selection(r.dumps.at(f)), entry) << "path to " << entry;
      EXPECT_EQ(selection(r.dumps.at(f + 1)), k.target[entry]) << k.key << " from " << entry;
      EXPECT_TRUE(looks_like(r.dumps.at(f + 8), menu_screen(k.target[entry])))
          << k.key << " from " << entry << ": the old run looks as the menu picture again";
    }
  }
}

TEST(Menu, AHeldKeyMovesOnceEveryEightFrames) {
  Script s;
  s.press(10, "down");
  std::vector<std::uint64_t> frames;
  for (std::uint64_t f = 10; f <= 60; ++f) frames.push_back(f);
  const auto r = run(s, frames, 61);
  // Down from 0: 1, 3, 2, 4, 9, then 9 again (a link to itself).
  const std::vector<std::pair<std::uint64_t, int>> moves = {{11, 1}, {19, 3}, {27, 2}, {35, 4}, {43, 9}};
  int expected = 0;
  for (std::uint64_t f = 10; f <= 60; ++f) {
    for (const auto& [at, to] : moves)
      if (f == at) expected = to;
    EXPECT_EQ(selection(r.dumps.at(f)), expected) << "frame " << f;
  }
  // The pulse runs on in every frame, also while the delay counts down.
  const auto loads = colour5_loads(r.trace);
  for (std::int64_t f = 11; f <= 48; ++f)
    EXPECT_TRUE(std::any_of(loads.begin(), loads.end(), [f](const Colour& c) { return c.frame == f; })) << f;
}

TEST(Menu, ALinkToItselfRepaintsAndDelays) {
  // Up on entry 0 repaints the run and sets the delay: a Down pressed right after acts eight
  // frames after the Up, not at once.
  Script s;
  s.tap(10, "up");
  s.press(12, "down");
  s.release(20, "down");
  const auto r = run(s, {11, 13, 18, 19}, 21);
  EXPECT_EQ(r.dumps.at(11), menu_screen(0));
  EXPECT_EQ(selection(r.dumps.at(13)), 0);
  EXPECT_EQ(selection(r.dumps.at(18)), 0);
  EXPECT_EQ(selection(r.dumps.at(19)), 1);
}

TEST(Menu, HomeOnEntry0AndEndOnEntry11LeaveTheDelayAlone) {
  for (const auto& [entry, key] :
       {std::pair{0, "home"}, std::pair{0, "pgup"}, std::pair{11, "end"}, std::pair{11, "pgdn"}}) {
    Script s;
    const std::uint64_t f = walk_to(s, entry);
    s.tap(f, key);
    s.tap(f + 2, entry == 0 ? "down" : "left");
    const auto r = run(s, {f + 1, f + 3}, f + 4);
    EXPECT_TRUE(looks_like(r.dumps.at(f + 1), menu_screen(entry))) << key;
    EXPECT_EQ(selection(r.dumps.at(f + 3)), entry == 0 ? 1 : 10) << key << ": the next key acts at once";
  }
}

TEST(Menu, KeysHeldTogetherAllActInOnePass) {
  struct Case {
    int entry;
    std::vector<std::string> keys;
    int result;
  };
  const Case cases[] = {
      {1, {"up", "down"}, 1},         {5, {"up", "down"}, 4},   {6, {"left", "right"}, 6},
      {4, {"left", "right"}, 5},      {0, {"home", "end"}, 11}, {11, {"home", "end"}, 11},
      {4, {"right", "tab"}, 5},       {5, {"home", "pgup"}, 0}, {5, {"end", "pgdn"}, 11},
      {3, {"up", "left", "down"}, 3},
  };
  for (const auto& c : cases) {
    Script s;
    const std::uint64_t f = walk_to(s, c.entry);
    for (const auto& k : c.keys) s.press(f, k);
    for (const auto& k : c.keys) s.release(f + 1, k);
    s.tap(f + 3, "down");  // inside the delay: not seen
    const auto r = run(s, {f + 1, f + 5}, f + 6);
    std::string keys;
    for (const auto& k : c.keys) keys += k + " ";
    EXPECT_EQ(selection(r.dumps.at(f + 1)), c.result) << keys << "on " << c.entry;
    EXPECT_EQ(selection(r.dumps.at(f + 5)), c.result) << keys << "on " << c.entry << ": delay 7 follows";
  }
}

TEST(Menu, APressAndReleaseBetweenTwoTestsHasNoEffect) {
  // Both bytes arrive in frame 10, between the passes of frames 10 and 11.
  Script s;
  s.line(10, "bytes 50 d0");
  s.line(20, "bytes 01 81");  // Esc up again before the Esc test: the menu goes on
  const auto r = run(s, {11, 30}, 31);
  EXPECT_EQ(r.status, 124);
  EXPECT_EQ(selection(r.dumps.at(11)), 0);
  EXPECT_EQ(selection(r.dumps.at(30)), 0);
}

TEST(Menu, CursorBlockKeysActLikeTheKeypadOnes) {
  Script s;
  s.line(10, "bytes e0 50");
  s.line(11, "bytes e0 d0");
  s.line(20, "bytes e0 2a e0 4f");
  s.line(21, "bytes e0 cf e0 aa");
  const auto r = run(s, {11, 21}, 22);
  EXPECT_EQ(selection(r.dumps.at(11)), 1);
  EXPECT_EQ(selection(r.dumps.at(21)), 11);
}
