// What one character cell shows: its glyph from the font, the ninth column, and its colours
// through the attribute palette and the DAC.
#include <gtest/gtest.h>

#include <string>

#include "tests/render/screen.h"

using namespace render_test;
using render::HEIGHT;
using render::WIDTH;

namespace {

// The cell at (row, col) as sixteen strings of nine pixels, '#' for `lit`, '.' otherwise.
std::string cell_picture(const render::Image& image, int row, int col, std::uint32_t lit) {
  std::string out;
  for (int line = 0; line < 16; ++line) {
    for (int x = 0; x < 9; ++x) out += pixel(image, col * 9 + x, row * 16 + line) == lit ? '#' : '.';
    out += '\n';
  }
  return out;
}

}  // namespace

TEST(Cells, FullBlockFillsItsNineBySixteenCellInTheForeground) {
  Screen s;
  s.put(3, 7, 0xDB, 0x1E);
  const auto image = s.fresh();
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      const bool inside = x >= 63 && x < 72 && y >= 48 && y < 64;
      ASSERT_EQ(pixel(*image, x, y), inside ? YELLOW : BLACK) << "x=" << x << " y=" << y;
    }
}

TEST(Cells, GlyphLinesComeFromTheFontLeftmostPixelFirst) {
  Screen s;
  s.put(2, 1, 'F', 0x0F);
  const auto image = s.fresh();
  EXPECT_EQ(cell_picture(*image, 2, 1, WHITE),
            ".........\n"
            ".........\n"
            "#######..\n"
            ".##..##..\n"
            ".##...#..\n"
            ".##.#....\n"
            ".####....\n"
            ".##.#....\n"
            ".##......\n"
            ".##......\n"
            ".##......\n"
            "####.....\n"
            ".........\n"
            ".........\n"
            ".........\n"
            ".........\n");
}

TEST(Cells, NinthColumnRepeatsTheEighthOnlyForLineGraphicsCodes) {
  struct Case {
    std::uint8_t code;
    bool line_graphics;
    bool repeats;
  };
  const Case cases[] = {
      {0xC4, true, true},  // horizontal line: reaches into the next cell
      {0xC0, true, true},  // first and last code of the range
      {0xDF, true, true},   {0xDB, true, true},
      {0xC4, false, false},  // line graphics off: background for every code
      {0x41, true, false},   // letters never
      {0x5F, true, false},   // underscore lights the eighth column, not the ninth
      {0xB2, true, false},   // shade just below the range lights the eighth column on every line
      {0xE0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int(c.code) << " line graphics "
                                    << c.line_graphics);
    Screen s;
    if (!c.line_graphics) s.vga.attr[pc::ATTR_MODE_CONTROL] &= ~0x04;
    s.put(5, 10, c.code, 0x1F);
    const auto image = s.fresh();
    int eighth_lit = 0;
    for (int line = 0; line < 16; ++line) {
      const std::uint32_t eighth = pixel(*image, 10 * 9 + 7, 5 * 16 + line);
      const std::uint32_t ninth = pixel(*image, 10 * 9 + 8, 5 * 16 + line);
      if (eighth == WHITE) ++eighth_lit;
      EXPECT_EQ(ninth, c.repeats ? eighth : BLUE) << "line " << line;
    }
    if (c.repeats) {
      EXPECT_GT(eighth_lit, 0);
    }
  }
}

TEST(Cells, DacLevelsWidenFromSixToEightBits) {
  struct Case {
    std::uint8_t level;
    std::uint32_t shown;
  };
  for (const Case c : {Case{0, 0x00}, Case{1, 0x04}, Case{16, 0x41}, Case{42, 0xAA}, Case{63, 0xFF}}) {
    Screen s;
    s.vga.dac[1] = {c.level, 0, 63};
    s.put(0, 0, 0xDB, 0x01);
    EXPECT_EQ(pixel(*s.fresh(), 4, 8), 0xFF0000FFu | c.shown << 16) << "level " << int(c.level);
  }
}

TEST(Cells, ColoursGoThroughTheAttributePaletteToTheDac) {
  Screen s;
  s.put(0, 0, 0xDB, 0x06);  // colour 6 is DAC entry 0x14 in mode 3: brown
  s.put(0, 1, 0xDB, 0x09);
  s.vga.attr[9] = 0x3E;  // colour 9 now shows DAC entry 0x3E, yellow
  auto image = s.fresh();
  EXPECT_EQ(pixel(*image, 4, 8), 0xFFAA5500u);
  EXPECT_EQ(pixel(*image, 13, 8), YELLOW);
  s.vga.attr[pc::ATTR_COLOR_SELECT] = 0x04;  // DAC index bit 6 from colour select
  s.vga.dac[0x40 | 0x14] = {63, 0, 63};
  image = s.fresh();
  EXPECT_EQ(pixel(*image, 4, 8), 0xFFFF00FFu);
}

TEST(Cells, ColourFiveFollowsDacEntryFiveAlone) {
  Screen s;
  for (int c = 10; c < 30; ++c) s.put(4, c, "Editorial           "[c - 10], 0x50);
  s.put(8, 3, 'A', 0x05);
  s.put(9, 3, 'B', 0x1E);
  render::Renderer renderer;
  renderer.render(s.frame());
  const auto before = std::make_unique<render::Image>(renderer.image());
  EXPECT_EQ(pixel(*before, 10 * 9 + 8, 4 * 16), MAGENTA);

  s.vga.dac[5] = {63, 0, 0};
  const auto text = s.vga.text;
  EXPECT_TRUE(renderer.render(s.frame()));
  EXPECT_EQ(s.vga.text, text);
  const auto& after = renderer.image();
  int recoloured = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if ((*before)[i] == MAGENTA) {
      ++recoloured;
      ASSERT_EQ(after[i], 0xFFFF0000u) << "pixel " << i;
    } else {
      ASSERT_EQ(after[i], (*before)[i]) << "pixel " << i;
    }
  }
  EXPECT_GT(recoloured, 11 * 9 * 16);  // at least the blank cells of the bar
  EXPECT_EQ(after, *s.fresh());
}
