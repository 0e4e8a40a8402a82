/*
 * Exercises the picture comparison on made-up screens, with no window involved. A patterned
 * 720x400 screen is damaged cell by cell, scaled and blurred as a window would do it, and compared
 * with the undamaged one; the count of bad blocks must be zero or not, as the case demands.
 */
#include "tests/host/window/picture_compare.h"

#include <gtest/gtest.h>

namespace {

using namespace window_test;

// A screen of "text": white glyph-like strokes on black in most cells, a deterministic pattern.
Picture text_screen() {
  Picture p{720, 400, std::vector<std::uint32_t>(720 * 400, 0xFF000000)};
  for (int cell = 0; cell < 2000; ++cell) {
    if (cell % 7 == 3) continue;  // some blanks
    const int cx = (cell % 80) * 9, cy = (cell / 80) * 16;
    // The multiplication wraps in unsigned arithmetic, giving each cell its own pattern, the same
    // on every run.
    const unsigned seed = static_cast<unsigned>(cell) * 2654435761u;
    // The column at 1 + seed % 6 is lit in all twelve rows, so a cell that isn't skipped is never
    // empty by chance.
    for (int y = 2; y < 14; ++y)
      for (int x = 1; x < 8; ++x)
        if (((seed >> ((x + y) % 24)) & 1) != 0 || x == 1 + static_cast<int>(seed % 6))
          p.px[(cy + y) * 720 + cx + x] = 0xFFAAAAAA;
  }
  return p;
}

// What a window shows: nearest-neighbour enlargement to w x h, then a box blur of one pixel
// standing in for the smooth scaling step.
Picture as_shown(const Picture& src, int w, int h) {
  Picture big{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      big.px[static_cast<std::size_t>(y) * w + x] = src.at(x * src.w / w, y * src.h / h);
  Picture out = big;
  for (int y = 0; y < h; ++y)
    for (int x = 1; x < w; ++x) {
      // Reads come from big, not out, so the blur reaches one pixel and doesn't run along the row.
      const std::uint32_t a = big.at(x - 1, y), b = big.at(x, y);
      std::uint32_t m = 0xFF000000;
      for (int s = 0; s < 24; s += 8) m |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
      out.px[static_cast<std::size_t>(y) * w + x] = m;
    }
  return out;
}

void set_cell(Picture& p, int col, int row, std::uint32_t colour) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) p.px[(row * 16 + y) * 720 + col * 9 + x] = colour;
}

TEST(PictureCompare, SameScreenMatchesAtAnyWindowSize) {
  const Picture ref = text_screen();
  for (const auto& [w, h] : {std::pair{720, 540}, {920, 690}, {1440, 1080}, {641, 481}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    const Verdict v = compare(as_shown(ref, w, h), ref, {});
    EXPECT_EQ(v.bad_blocks, 0) << v.where << " worst " << v.worst;
  }
}

TEST(PictureCompare, WrongScreensAreCaught) {
  const Picture ref = text_screen();
  Picture one_char_gone = ref;
  // This is cell 1000, and 1000 % 7 is 6, so it holds strokes and blanking it is a real change.
  set_cell(one_char_gone, 40, 12, 0xFF000000);
  Picture shifted = ref;  // the text one cell to the right
  for (int y = 0; y < 400; ++y)
    for (int x = 719; x >= 9; --x) shifted.px[y * 720 + x] = ref.px[y * 720 + x - 9];
  Picture black{720, 400, std::vector<std::uint32_t>(720 * 400, 0xFF000000)};
  for (const Picture* wrong : {&one_char_gone, &shifted, &black}) {
    EXPECT_GT(compare(as_shown(*wrong, 920, 690), ref, {}).bad_blocks, 0);
  }
}

TEST(PictureCompare, PulseCellsMayDifferInRedOnly) {
  Picture ref = text_screen();
  set_cell(ref, 10, 5, 0xFF200000);  // a highlight cell at a dark pulse level
  std::vector<std::uint8_t> dump(4000, 0);
  for (int i = 0; i < 2000; ++i) dump[2 * i + 1] = 0x07;
  dump[2 * (5 * 80 + 10) + 1] = 0x50;
  const PulseMask mask = pulse_cells(dump);
  ASSERT_TRUE(mask[5 * 80 + 10]);
  ASSERT_FALSE(mask[5 * 80 + 11]);

  Picture brighter = ref;
  set_cell(brighter, 10, 5, 0xFFE00000);
  // Some of the pulse spills into the unmasked cell beside it. At 920 wide, block 11 starts at
  // pixel 126, which still shows cell 10, and the blur adds half a pixel more: 192 * 1.5 / 12 is a
  // red difference of 24, under the tolerance of 40.
  EXPECT_EQ(compare(as_shown(brighter, 920, 690), ref, mask).bad_blocks, 0);
  EXPECT_GT(compare(as_shown(brighter, 920, 690), ref, {}).bad_blocks, 0);
  Picture greener = ref;
  set_cell(greener, 10, 5, 0xFF20A000);
  EXPECT_GT(compare(as_shown(greener, 920, 690), ref, mask).bad_blocks, 0);
  Picture red_elsewhere = ref;
  set_cell(red_elsewhere, 11, 5, 0xFFE00000);
  EXPECT_GT(compare(as_shown(red_elsewhere, 920, 690), ref, mask).bad_blocks, 0);
}

TEST(PictureCompare, ContentAreaDropsTheBars) {
  Picture window{1000, 600, std::vector<std::uint32_t>(1000 * 600, 0xFF000000)};
  // The bars are 100 columns wide, so an origin off by one would lose this pixel.
  window.px[0 * 1000 + 100] = 0xFFFFFFFF;  // the first pixel of the 800x600 inside
  const Picture inside = content_area(window);
  EXPECT_EQ(inside.w, 800);
  EXPECT_EQ(inside.h, 600);
  EXPECT_EQ(inside.at(0, 0), 0xFFFFFFFFu);
}

}  // namespace
