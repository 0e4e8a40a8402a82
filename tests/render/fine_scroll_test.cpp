// Horizontal panning and preset row scan: the picture moves left by pixels and up by scan
// lines, and the cells past the right and bottom edges come into view.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "tests/render/screen.h"

using namespace render_test;
using render::HEIGHT;
using render::WIDTH;

namespace {

// Cells in rows 0-28 of text memory that differ from their neighbours in glyph and colours.
Screen varied_screen() {
  Screen s;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 29 * 80; ++i) {
    seed = seed * 1103515245 + 12345;
    s.vga.text[i] = static_cast<std::uint16_t>((seed >> 8) & 0x7FFF);
  }
  return s;
}

// The unshifted pictures of `s` with text memory moved up by 0-3 rows: together they show every
// pixel a shifted picture can take, at the place an unshifted display puts it.
struct Oracle {
  std::array<std::unique_ptr<render::Image>, 4> moved;

  explicit Oracle(const Screen& s) {
    for (int k = 0; k < 4; ++k) {
      Screen m = s;
      m.vga.attr[pc::ATTR_PANNING] = 8;
      m.vga.crtc[pc::CRTC_PRESET_ROW_SCAN] = 0;
      for (int i = 0; i < 25 * 80; ++i) m.vga.text[i] = s.vga.text[i + k * 80];
      moved[k] = m.fresh();
    }
  }
  // Pixel (x, y) of the picture as if the display were 81 cells wide and unbounded below.
  std::uint32_t at(int x, int y) const {
    const int extra = x >= WIDTH ? 1 : 0;  // past the right edge: the next row's first cell
    const int memory_row = y / 16 + extra;
    const int k = std::max(0, memory_row - 24);
    return pixel(*moved[k], x - extra * WIDTH, (memory_row - k) * 16 + y % 16);
  }
};

}  // namespace

TEST(FineScroll, PictureMovesLeftByPanningAndUpByRowScan) {
  struct Case {
    std::uint8_t panning, row_scan;
    int shift;
  };
  const Case cases[] = {{8, 0, 0}, {0, 0, 1},  {3, 0, 4}, {7, 0, 8},  {8, 1, 0},
                        {8, 8, 0}, {8, 15, 0}, {3, 8, 4}, {0, 15, 1}, {7, 7, 8}};
  const Screen base = varied_screen();
  const Oracle oracle(base);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "panning " << int(c.panning) << " row scan " << int(c.row_scan));
    Screen s = base;
    s.vga.attr[pc::ATTR_PANNING] = c.panning;
    s.vga.crtc[pc::CRTC_PRESET_ROW_SCAN] = c.row_scan;
    const auto image = s.fresh();
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x)
        ASSERT_EQ(pixel(*image, x, y), oracle.at(x + c.shift, y + c.row_scan)) << "x=" << x << " y=" << y;
  }
}

TEST(FineScroll, PanningValuesEightZeroAndThreeShiftByZeroOneAndFourPixels) {
  struct Case {
    std::uint8_t panning;
    int shift;
  };
  for (const Case c : {Case{8, 0}, Case{0, 1}, Case{3, 4}}) {
    Screen s;
    s.put(0, 1, 0xDB, 0x0E);  // columns 9-17 unshifted
    s.vga.attr[pc::ATTR_PANNING] = c.panning;
    const auto image = s.fresh();
    for (int x = 0; x < 24; ++x)
      EXPECT_EQ(pixel(*image, x, 5), x >= 9 - c.shift && x < 18 - c.shift ? YELLOW : BLACK)
          << "panning " << int(c.panning) << " x=" << x;
  }
}

TEST(FineScroll, RowScanEightShowsLowerHalfOfRowZeroOnTopAndTopOfRowBelowAtTheBottom) {
  Screen s;
  s.fill_row(0, 0xDC, 0x4E);   // lower half block: lines 7-15 yellow, above red
  s.fill_row(25, 0xDF, 0x1E);  // row below the screen, upper half block: lines 0-6 yellow, below blue
  s.vga.crtc[pc::CRTC_PRESET_ROW_SCAN] = 8;
  const auto image = s.fresh();
  for (int x : {0, 300, 719}) {
    for (int y = 0; y < 8; ++y) EXPECT_EQ(pixel(*image, x, y), YELLOW) << "x=" << x << " y=" << y;
    for (int y = 8; y < 392; ++y) EXPECT_EQ(pixel(*image, x, y), BLACK) << "x=" << x << " y=" << y;
    for (int y = 392; y < 399; ++y) EXPECT_EQ(pixel(*image, x, y), YELLOW) << "x=" << x << " y=" << y;
    EXPECT_EQ(pixel(*image, x, 399), BLUE) << "x=" << x;
  }
  // Unshifted, the row below stays out of sight.
  s.vga.crtc[pc::CRTC_PRESET_ROW_SCAN] = 0;
  const auto plain = s.fresh();
  EXPECT_EQ(pixel(*plain, 0, 0), RED);
  EXPECT_EQ(pixel(*plain, 0, 399), BLACK);
}
