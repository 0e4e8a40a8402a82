// Opening an entry from the menu and coming back, through the simulator.
#include <gtest/gtest.h>

#include "content/pictures.h"
#include "tests/scenario/scenario.h"

using namespace scenario;

TEST(EnterSequence, NothingOpensUntilEnterIsReleased) {
  Script s;
  s.press(10, "enter");
  s.release(30, "enter");
  std::vector<std::uint64_t> frames;
  for (std::uint64_t f = 11; f <= 30; ++f) frames.push_back(f);
  frames.push_back(32);
  const auto r = run(s, frames, 33);
  for (std::uint64_t f = 11; f <= 30; ++f) EXPECT_EQ(r.dumps.at(f), menu_screen(0)) << "frame " << f;
  const auto loads = colour5_loads(r.trace);
  for (const auto& c : loads) {
    EXPECT_FALSE(c.frame >= 12 && c.frame <= 30) << "the pulse stands still in frame " << c.frame;
  }
  ASSERT_FALSE(loads.empty());
  EXPECT_EQ(loads.back(), (Colour{31, 42, 0, 42})) << "the viewer opens on the release";
  EXPECT_EQ(r.dumps.at(32), picture_rows(picture_blocks.editorial, 0, 25));
}

TEST(EnterSequence, TheReturnRestoresPaletteScrollCursorScreenAndDelay) {
  Script s;
  const Opened o = open_entry(s, 9);  // a still picture
  s.tap(80, "esc");
  s.press(84, "right");
  s.release(95, "right");
  const auto r = run(s, {o.drawn, 83, 90, 91}, 96);
  // While the picture is shown: its 23 counted rows, blank rows below, nothing of the rest.
  const auto& shown = r.dumps.at(o.drawn);
  EXPECT_EQ(Screen(shown.begin(), shown.begin() + 23 * 80), picture_rows(picture_blocks.block_art_1, 0, 23));
  for (int i = 23 * 80; i < 2000; ++i) ASSERT_EQ(shown[i], 0x0720) << i;

  // Esc released in frame 81: pulse colour back at once, then in the next retrace the scroll
  // reset and the hidden cursor, then the menu redrawn with the same entry highlighted.
  const auto loads = colour5_loads(r.trace);
  std::size_t viewer = 0;
  while (viewer < loads.size() && loads[viewer].frame != static_cast<std::int64_t>(o.opened)) ++viewer;
  ASSERT_TRUE(viewer > 0 && viewer + 1 < loads.size());
  EXPECT_EQ(loads[viewer], (Colour{static_cast<std::int64_t>(o.opened), 42, 0, 42}));
  EXPECT_EQ(loads[viewer + 1], (Colour{81, loads[viewer - 1].red, 0, 0})) << "the level the pulse stopped at";
  const auto pan = find_line(r.trace, "out", "3c0 33");
  ASSERT_TRUE(pan);
  EXPECT_EQ(r.trace[*pan].frame, 82);
  EXPECT_EQ(r.trace[*pan + 1].text, "3c0 28");
  EXPECT_EQ(r.trace[*pan + 2].kind + " " + r.trace[*pan + 2].text, "outw 3d4 0008");
  EXPECT_EQ(r.trace[*pan + 3].kind + " " + r.trace[*pan + 3].text, "int 10 ax=0100 bx=0000 cx=0700 dx=0000");
  EXPECT_EQ(r.trace[*pan - 1].kind + " " + r.trace[*pan - 1].text, "in 3da 09")
      << "right after the retrace wait";
  EXPECT_EQ(r.dumps.at(83), menu_screen(9));
  // Delay 7 after the return: Right held from frame 84 acts in frame 91.
  EXPECT_EQ(selection(r.dumps.at(90)), 9);
  EXPECT_EQ(selection(r.dumps.at(91)), 10);
}

TEST(EnterSequence, ADirectionKeyWithEnterMovesFirstAndTheViewerStartsDelayed) {
  // Down and Enter in one pass on entry 0: the move to 1, then results opens with the delay at 7,
  // so the still-held Down scrolls only after seven passes.
  Script s;
  s.press(10, "down");
  s.press(10, "enter");
  s.release(11, "enter");
  s.release(30, "down");
  const auto r = run(s, {13}, 40);
  EXPECT_EQ(r.dumps.at(13), picture_rows(picture_blocks.results, 0, 25));
  const auto steps = row_scan_writes(r.trace);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front().first, 21);

  // Without a move in Enter's pass, a scroll key already held acts in the first pass.
  Script t;
  t.tap(10, "enter");
  t.press(12, "down");
  t.release(20, "down");
  const auto q = run(t, {}, 30);
  const auto steps2 = row_scan_writes(q.trace);
  ASSERT_FALSE(steps2.empty());
  EXPECT_EQ(steps2.front().first, 14);
}

TEST(EnterSequence, EscPressedWhileEnterIsHeldClosesThePictureNotTheProgram) {
  Script s;
  s.press(10, "enter");
  s.press(12, "esc");
  s.release(14, "enter");
  s.release(20, "esc");
  const auto r = run(s, {16, 22, 40}, 41);
  EXPECT_EQ(r.status, 124) << "the program goes on";
  EXPECT_EQ(r.dumps.at(16), picture_rows(picture_blocks.editorial, 0, 25));
  EXPECT_EQ(r.dumps.at(22), menu_screen(0));
  EXPECT_EQ(r.dumps.at(40), menu_screen(0));
}

TEST(EnterSequence, EscAndEnterHeldAtTheEscTestEndTheMenuAndOpenNothing) {
  Script s;
  s.tap(10, "down");  // the delay that follows keeps the next pass from looking at Enter
  s.press(12, "esc");
  s.press(12, "enter");
  s.release(15, "esc");
  s.release(15, "enter");
  const auto r = run(s, {}, 100);
  EXPECT_EQ(r.status, 18);
  for (const auto& c : colour5_loads(r.trace)) EXPECT_NE(c, (Colour{c.frame, 42, 0, 42}));
  EXPECT_EQ(r.trace.back().frame, 15);
}
