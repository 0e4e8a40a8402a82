// The cleanup rules: specks go, deliberate details and real shapes stay.
#include "content/generators/cleanup.h"

#include <gtest/gtest.h>

#include <iterator>

namespace blockgen {
namespace {

TEST(RemoveSpecks, ALonePixelTakesItsSurroundingsUnlessKept) {
  Canvas c(6, Paint::pure(BLUE));
  c.set(10, 2, RED);     // a speck
  c.keep(20, 2, WHITE);  // a star
  c.set(0, 0, GREEN);    // a speck in the corner: only its neighbours inside count
  for (int y = 0; y < 6; ++y) c.set(40, y, LIGHT_GREY);  // a mast: one pixel wide, not a speck
  c.set(60, 2, RED);                                     // two pixels side by side are a shape
  c.set(61, 2, RED);
  EXPECT_EQ(remove_specks(c), 2);
  EXPECT_EQ(c.at(10, 2), Paint::pure(BLUE));
  EXPECT_EQ(c.at(0, 0), Paint::pure(BLUE));
  EXPECT_EQ(c.at(20, 2), Paint::pure(WHITE));
  for (int y = 0; y < 6; ++y) EXPECT_EQ(c.at(40, y), Paint::pure(LIGHT_GREY));
  EXPECT_EQ(c.at(60, 2), Paint::pure(RED));
  EXPECT_EQ(c.at(61, 2), Paint::pure(RED));
}

TEST(RemoveLoneShades, AShadeCellAloneInABandOfItsOwnColourBecomesSolid) {
  // Row 0 black, rows 1 and 2 blue: row 1 is where the shades stand.
  LookGrid g(3);
  const Look blue = Look::pixels(BLUE, BLUE);
  const Look shade = Look::shaded(BLUE, LIGHT_BLUE, 2);
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 80; ++x) g.at(x, row) = row == 0 ? Look::pixels(BLACK, BLACK) : blue;
  g.at(10, 1) = shade;  // alone between blue sideways: goes
  g.at(30, 1) = shade;  // part of a run of two: stays
  g.at(31, 1) = shade;
  g.at(50, 0) = blue;  // blue above and below, red sideways: goes
  g.at(49, 1) = Look::pixels(RED, RED);
  g.at(50, 1) = shade;
  g.at(51, 1) = Look::pixels(RED, RED);
  g.at(70, 1) = Look::shaded(RED, YELLOW, 1);  // blue is not one of its colours: stays
  EXPECT_EQ(remove_lone_shades(g), 2);
  EXPECT_EQ(g.at(10, 1), blue);
  EXPECT_EQ(g.at(30, 1), shade);
  EXPECT_EQ(g.at(31, 1), shade);
  EXPECT_EQ(g.at(50, 1), blue);
  EXPECT_EQ(g.at(70, 1), Look::shaded(RED, YELLOW, 1));
}

TEST(RemoveLoneShades, AShadeStepBetweenTwoBandsStaysAVerticalRamp) {
  LookGrid g(3);
  for (int x = 0; x < 80; ++x) {
    g.at(x, 0) = Look::pixels(BLACK, BLACK);
    g.at(x, 1) = Look::shaded(BLACK, BLUE, 2);
    g.at(x, 2) = Look::pixels(BLUE, BLUE);
  }
  EXPECT_EQ(remove_lone_shades(g), 0);
}

TEST(EvenOutShades, StripedShadesTakeTheNearestEvenLevel) {
  struct Case {
    Look before, after;
  };
  const Case cases[] = {
      // ▒ always stripes: towards the upper colour where it can be the background...
      {Look::shaded(BLACK, BLUE, 2), Look::shaded(BLACK, BLUE, 3)},
      {Look::shaded(BLUE, LIGHT_GREY, 2), Look::shaded(BLUE, LIGHT_GREY, 3)},
      // ...and to a quarter of it where it cannot.
      {Look::shaded(LIGHT_GREY, WHITE, 2), Look::shaded(LIGHT_GREY, WHITE, 1)},
      // Three quarters of a colour that cannot be a background: that colour.
      {Look::shaded(LIGHT_GREY, WHITE, 3), Look::pixels(WHITE, WHITE)},
      {Look::shaded(MAGENTA, LIGHT_MAGENTA, 3), Look::pixels(LIGHT_MAGENTA, LIGHT_MAGENTA)},
      // Shades that tile evenly and plain pixels stay.
      {Look::shaded(BLACK, BLUE, 1), Look::shaded(BLACK, BLUE, 1)},
      {Look::shaded(BLACK, BLUE, 3), Look::shaded(BLACK, BLUE, 3)},
      {Look::shaded(LIGHT_GREY, WHITE, 1), Look::shaded(LIGHT_GREY, WHITE, 1)},
      {Look::pixels(WHITE, BLUE), Look::pixels(WHITE, BLUE)},
  };
  LookGrid g(1);
  for (std::size_t i = 0; i < std::size(cases); ++i) g.at(static_cast<int>(i), 0) = cases[i].before;
  EXPECT_EQ(even_out_shades(g), 5);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(g.at(static_cast<int>(i), 0), cases[i].after) << "case " << i;
    for (const Cell& cell : renderings(g.at(static_cast<int>(i), 0)))
      EXPECT_NE(cell.ch, MEDIUM_SHADE) << "case " << i;
  }
}

}  // namespace
}  // namespace blockgen
