// Choosing the terminal's pixel mode from its answers, reading those answers, and placing the
// picture on the cells.
#include "host/terminal/pixel_mode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace host::terminal;

// The strings are reply bodies, without the escape introducer or final byte. A kitty reply counts
// only if its id is the one asked for, compared whole so that 311 does not pass for 31, and its
// message is OK. Further keys such as p=2 do no harm.
TEST(PixelMode, RepliesAreReadStrictly) {
  EXPECT_TRUE(kitty_reply_ok("i=31;OK", 31));
  EXPECT_TRUE(kitty_reply_ok("i=31,p=2;OK", 31));
  EXPECT_FALSE(kitty_reply_ok("i=31;ENOTSUPPORTED:no", 31));
  EXPECT_FALSE(kitty_reply_ok("i=32;OK", 31));
  EXPECT_FALSE(kitty_reply_ok("i=311;OK", 31));
  EXPECT_FALSE(kitty_reply_ok("i=31", 31));

  // The first number is the class, so attribute 4 counts only from the second on. A field that is
  // no number spoils the whole reply, even with a 4 after it.
  EXPECT_TRUE(da1_has_sixel("?62;4;22"));
  EXPECT_TRUE(da1_has_sixel("?63;1;2;4"));
  EXPECT_FALSE(da1_has_sixel("?4;1"));  // 4 as the class is not the attribute
  EXPECT_FALSE(da1_has_sixel("?62;22;44"));
  EXPECT_FALSE(da1_has_sixel("62;4"));
  EXPECT_FALSE(da1_has_sixel("?62;x;4"));

  // Height comes before width in these reports, so 6;20;10 is 20 high and 10 wide.
  const auto cell = pixel_size_report("6;20;10");
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->kind, 6);
  EXPECT_EQ(cell->height, 20);
  EXPECT_EQ(cell->width, 10);
  EXPECT_TRUE(pixel_size_report("4;500;800"));
  EXPECT_FALSE(pixel_size_report("8;25;80"));  // the size in cells
  EXPECT_FALSE(pixel_size_report("6;0;10"));
  EXPECT_FALSE(pixel_size_report("6;20"));
  EXPECT_FALSE(pixel_size_report("6;20;10;1"));
}

TEST(PixelMode, OnlyWhatTheTerminalAnsweredIsUsed) {
  const GraphicsAnswers none{};
  const GraphicsAnswers kitty{true, false, 10, 20};
  const GraphicsAnswers sixel{false, true, 10, 20};
  const GraphicsAnswers both{true, true, 10, 20};
  // Both protocols answered, but without a cell size no picture can be placed, so neither is
  // usable.
  const GraphicsAnswers no_cells{true, true, 0, 0};
  struct Case {
    const char* asked;
    bool tmux;
    GraphicsAnswers answers;
    PixelMode mode;
    // True just where a mode asked for by name had to give way to text.
    bool note;
  };
  // Unset and empty both mean automatic: kitty before sixel, text if neither is usable or under
  // tmux. A named mode is never swapped for the other pixel mode.
  const Case cases[] = {
      {nullptr, false, none, PixelMode::Text, false},     {nullptr, false, kitty, PixelMode::Kitty, false},
      {nullptr, false, sixel, PixelMode::Sixel, false},   {nullptr, false, both, PixelMode::Kitty, false},
      {nullptr, false, no_cells, PixelMode::Text, false}, {nullptr, true, both, PixelMode::Text, false},
      {"text", false, both, PixelMode::Text, false},      {"sixel", false, both, PixelMode::Sixel, false},
      {"kitty", true, kitty, PixelMode::Text, true},      {"kitty", false, sixel, PixelMode::Text, true},
      {"sixel", false, kitty, PixelMode::Text, true},     {"kitty", false, no_cells, PixelMode::Text, true},
      {"", false, both, PixelMode::Kitty, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asked ? c.asked : "(unset)") + (c.tmux ? " in tmux" : ""));
    std::string error;
    const auto choice = choose_pixel_mode(c.asked, c.tmux, c.answers, error);
    ASSERT_TRUE(choice) << error;
    EXPECT_EQ(choice->mode, c.mode);
    EXPECT_EQ(!choice->note.empty(), c.note) << choice->note;
  }
  std::string error;
  // Only an unknown word yields no choice. Its escape byte must come back as printable text, or
  // showing the error would clear the screen.
  EXPECT_FALSE(choose_pixel_mode("pixels\x1b[2J", false, both, error));
  EXPECT_EQ(error, "VELQUORINTH_TERMINAL must be text, kitty or sixel, not 'pixels\\x1b[2J'");
}

TEST(PixelMode, ThePictureIsFourToThreeAndCentredOnTheCells) {
  struct Case {
    int cell_width, cell_height;
    PixelArea expected;
  };
  // The area is 80 by 25 cells. For 9x16 cells, 400 * 4 / 3 is cut to 533, and half the 187 left
  // over is cut to 93.
  const Case cases[] = {
      // 720x400 is wider than 4:3: the full height, 533 across, centred.
      {9, 16, {93, 0, 533, 400, 720, 400}},
      // 720x750 is taller: the full width, 540 down, centred.
      {9, 30, {0, 105, 720, 540, 720, 750}},
      // 800x600 is 4:3 exactly: the whole area.
      {10, 24, {0, 0, 800, 600, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cell_width) + "x" + std::to_string(c.cell_height));
    const PixelArea a = picture_area(c.cell_width, c.cell_height);
    EXPECT_EQ(a.x, c.expected.x);
    EXPECT_EQ(a.y, c.expected.y);
    EXPECT_EQ(a.width, c.expected.width);
    EXPECT_EQ(a.height, c.expected.height);
    EXPECT_EQ(a.area_width, c.expected.area_width);
    EXPECT_EQ(a.area_height, c.expected.area_height);
  }
}

}  // namespace
