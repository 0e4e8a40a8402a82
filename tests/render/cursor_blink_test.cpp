// The cursor and attribute bit 7: cursor shapes as the video BIOS sets them, and the blink
// period of 16 frames hidden, 16 shown.
#include <gtest/gtest.h>

#include "pc/emulated_pc.h"
#include "tests/render/screen.h"

using namespace render_test;
using render::HEIGHT;
using render::WIDTH;

namespace {

void bios(pc::EmulatedPc& m, std::uint16_t ax, std::uint16_t cx, std::uint16_t dx = 0) {
  pc::Regs r;
  r.ax = ax;
  r.cx = cx;
  r.dx = dx;
  m.int86(0x10, r);
}

// Checks that the image is black except for cursor lines first..last of the cell at (row, col),
// which are `colour` across all nine pixels; first > last means no cursor at all.
void expect_only_cursor(const render::Image& image, int row, int col, int first, int last,
                        std::uint32_t colour) {
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      const int line = y - row * 16;
      const bool on = x / 9 == col && y / 16 == row && line >= first && line <= last;
      ASSERT_EQ(pixel(image, x, y), on ? colour : BLACK) << "x=" << x << " y=" << y;
    }
}

}  // namespace

TEST(Cursor, BiosShapesCoverTheirScanLines) {
  struct Case {
    std::uint16_t shape;
    int first, last;  // lines of the 16-line cell
  };
  for (const Case c : {Case{0x0607, 13, 14}, Case{0x0700, 1, 0}, Case{0x0007, 0, 14}, Case{0x0001, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "shape " << std::hex << c.shape);
    pc::EmulatedPc m;
    bios(m, 0x0100, c.shape);
    bios(m, 0x0200, 0, 3 << 8 | 5);  // row 3, column 5
    render::Renderer renderer;
    renderer.render({BLINK_SHOWN_FRAME, &m.vga()});
    expect_only_cursor(renderer.image(), 3, 5, c.first, c.last, LIGHT_GREY);
  }
}

TEST(Cursor, RegisterEdgeCases) {
  struct Case {
    std::uint8_t start, end;
    int first, last;
  };
  const Case cases[] = {
      {0x2D, 0x0E, 1, 0},    // bit 5 switches it off
      {0x0E, 0x0D, 1, 0},    // start after end
      {0x0C, 0x1F, 12, 15},  // end past the cell stops at its last line
      {0x0F, 0x0F, 15, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << int(c.start) << " end " << int(c.end));
    Screen s;
    s.vga.crtc[pc::CRTC_CURSOR_START] = c.start;
    s.vga.crtc[pc::CRTC_CURSOR_END] = c.end;
    s.vga.crtc[pc::CRTC_CURSOR_HIGH] = 0x07;  // cell 1999: bottom right
    s.vga.crtc[pc::CRTC_CURSOR_LOW] = 0xCF;
    expect_only_cursor(*s.fresh(), 24, 79, c.first, c.last, LIGHT_GREY);
  }
}

TEST(Cursor, TakesTheForegroundOfItsCellAndBlinks) {
  Screen s;
  s.put(2, 2, 'A', 0x1E);
  s.vga.crtc[pc::CRTC_CURSOR_START] = 13;
  s.vga.crtc[pc::CRTC_CURSOR_END] = 14;
  s.vga.crtc[pc::CRTC_CURSOR_LOW] = 2 * 80 + 2;
  render::Renderer renderer;
  for (std::uint64_t f = 0; f < 70; ++f) {
    renderer.render(s.frame(f));
    const bool shown = (f / 16) % 2 == 1;
    for (int x = 18; x < 27; ++x) {
      ASSERT_EQ(pixel(renderer.image(), x, 2 * 16 + 13), shown ? YELLOW : BLUE) << "frame " << f;
      ASSERT_EQ(pixel(renderer.image(), x, 2 * 16 + 15), BLUE) << "frame " << f;
    }
  }
}

TEST(Blink, BitSevenHidesTheForegroundForSixteenFramesThenShowsIt) {
  Screen s;
  s.put(1, 1, 0xDB, 0x9E);  // blinking yellow on blue
  s.put(1, 2, 0xDB, 0x1E);  // the same without blink
  render::Renderer renderer;
  for (std::uint64_t f = 0; f < 100; ++f) {
    const bool changed = renderer.render(s.frame(f));
    const bool shown = (f / 16) % 2 == 1;
    ASSERT_EQ(pixel(renderer.image(), 13, 24), shown ? YELLOW : BLUE) << "frame " << f;
    ASSERT_EQ(pixel(renderer.image(), 22, 24), YELLOW) << "frame " << f;
    ASSERT_EQ(changed, f == 0 || f % 16 == 0) << "frame " << f;
  }
}

TEST(Blink, WithBlinkOffBitSevenBrightensTheBackground) {
  Screen s;
  s.vga.attr[pc::ATTR_MODE_CONTROL] &= ~0x08;
  s.put(1, 1, ' ', 0x9E);
  s.put(1, 2, 0xDB, 0x9E);
  for (const std::uint64_t f : {BLINK_HIDDEN_FRAME, BLINK_SHOWN_FRAME}) {
    const auto image = s.fresh(f);
    EXPECT_EQ(pixel(*image, 13, 24), 0xFF5555FFu) << "frame " << f;
    EXPECT_EQ(pixel(*image, 22, 24), YELLOW) << "frame " << f;
  }
}
