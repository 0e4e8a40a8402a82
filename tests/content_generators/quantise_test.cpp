// The quantiser: every pair of pixels and every shade comes out as a cell that shows it, or as
// the documented stand-in where two colours cannot share a cell.
#include "content/generators/quantise.h"

#include <gtest/gtest.h>

#include <vector>

namespace blockgen {
namespace {

bool bright(Colour c) { return c >= 8; }

TEST(CellLook, EveryPairOfPurePixelsIsDrawnAsItLooksOrWithTheBottomDarkened) {
  for (Colour top = 0; top < 16; ++top)
    for (Colour bottom = 0; bottom < 16; ++bottom) {
      QuantiseStats stats;
      const Look look = cell_look(Paint::pure(top), Paint::pure(bottom), false, false, &stats);
      const bool clash = top != bottom && bright(top) && bright(bottom);
      const Look expected = Look::pixels(top, clash ? background_form(bottom) : bottom);
      EXPECT_EQ(look, expected) << int(top) << "/" << int(bottom);
      EXPECT_EQ(stats.bright_pairs, clash ? 1 : 0);
      for (const Cell& cell : renderings(look)) {
        EXPECT_NE(cell.attr, 0) << "a drawn cell never takes the zero cells' attribute";
        EXPECT_LT(cell.attr, 0x80) << "no blink bit";
        EXPECT_EQ(look_of_cell(cell), look) << int(top) << "/" << int(bottom) << " as " << int(cell.ch);
      }
      EXPECT_FALSE(renderings(look).empty());
    }
}

TEST(CellLook, AKeptPixelKeepsItsBrightColourAgainstAnotherBrightOne) {
  // Yellow over white: one of them must take its background form.
  struct Case {
    bool top_kept, bottom_kept;
    Look expected;
  };
  const Case cases[] = {
      {false, false, Look::pixels(YELLOW, LIGHT_GREY)},
      {true, false, Look::pixels(YELLOW, LIGHT_GREY)},
      {false, true, Look::pixels(BROWN, WHITE)},
      {true, true, Look::pixels(YELLOW, LIGHT_GREY)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cell_look(Paint::pure(YELLOW), Paint::pure(WHITE), c.top_kept, c.bottom_kept, nullptr),
              c.expected)
        << c.top_kept << c.bottom_kept;
}

TEST(CellLook, ShadesBetweenNeighboursOfARampKeepTheirLevel) {
  struct Case {
    Paint top, bottom;
    Look expected;
  };
  const Case cases[] = {
      // Both pixels on one pair: the mean level, rounded down.
      {Paint::mix(BLUE, LIGHT_BLUE, 1), Paint::mix(BLUE, LIGHT_BLUE, 1), Look::shaded(BLUE, LIGHT_BLUE, 1)},
      {Paint::mix(BLUE, LIGHT_BLUE, 1), Paint::mix(BLUE, LIGHT_BLUE, 3), Look::shaded(BLUE, LIGHT_BLUE, 2)},
      {Paint::mix(BLUE, LIGHT_BLUE, 3), Paint::pure(LIGHT_BLUE), Look::shaded(BLUE, LIGHT_BLUE, 3)},
      {Paint::mix(BLUE, LIGHT_BLUE, 1), Paint::pure(BLUE), Look::pixels(BLUE, BLUE)},
      // A ramp running from bright to dark is the same pair written the other way round.
      {Paint::mix(WHITE, LIGHT_GREY, 1), Paint::mix(WHITE, LIGHT_GREY, 1),
       Look::shaded(LIGHT_GREY, WHITE, 3)},
      // A shade meeting another colour is an edge: both pixels go pure.
      {Paint::mix(BLUE, LIGHT_BLUE, 3), Paint::pure(RED), Look::pixels(LIGHT_BLUE, RED)},
      {Paint::pure(GREEN), Paint::mix(BLACK, BLUE, 1), Look::pixels(GREEN, BLACK)},
      // Two bright colours cannot be shaded into each other.
      {Paint::mix(LIGHT_RED, YELLOW, 3), Paint::mix(LIGHT_RED, YELLOW, 3), Look::pixels(YELLOW, YELLOW)},
      {Paint::mix(LIGHT_RED, YELLOW, 3), Paint::mix(LIGHT_RED, YELLOW, 1), Look::pixels(YELLOW, RED)},
  };
  for (const auto& c : cases) {
    const Look look = cell_look(c.top, c.bottom, false, false, nullptr);
    EXPECT_EQ(look, c.expected);
    for (const Cell& cell : renderings(look)) EXPECT_EQ(look_of_cell(cell), look);
  }
}

TEST(CellLook, EveryDrawableShadeHasARenderingThatShowsIt) {
  for (Colour lo = 0; lo < 16; ++lo)
    for (Colour hi = lo + 1; hi < 16; ++hi)
      for (int level = 1; level <= 3; ++level) {
        const Look look = Look::shaded(lo, hi, level);
        const auto cells = renderings(look);
        EXPECT_EQ(cells.empty(), bright(lo) && bright(hi)) << int(lo) << "/" << int(hi);
        for (const Cell& cell : cells) {
          EXPECT_EQ(look_of_cell(cell), look);
          EXPECT_NE(cell.attr, 0);
        }
      }
}

TEST(CellLook, AShadeIsDrawnOverTheColourItCoversMost) {
  // The ninth column of a cell shows the background: over the majority colour it tiles evenly.
  struct Case {
    Look look;
    std::vector<Cell> expected;
  };
  const Case cases[] = {
      // A quarter of blue over black: ░ blue on black, never ▓ black on blue.
      {Look::shaded(BLACK, BLUE, 1), {{LIGHT_SHADE, attribute(BLUE, BLACK)}}},
      // Three quarters of blue: ░ black on blue.
      {Look::shaded(BLACK, BLUE, 3), {{LIGHT_SHADE, attribute(BLACK, BLUE)}}},
      {Look::shaded(BLUE, LIGHT_GREY, 3), {{LIGHT_SHADE, attribute(BLUE, LIGHT_GREY)}}},
      // White cannot be a background: three quarters of it can only be ▓ white on grey.
      {Look::shaded(LIGHT_GREY, WHITE, 3), {{DARK_SHADE, attribute(WHITE, LIGHT_GREY)}}},
      {Look::shaded(LIGHT_GREY, WHITE, 1), {{LIGHT_SHADE, attribute(WHITE, LIGHT_GREY)}}},
      // Half and half has no majority: both ways are offered.
      {Look::shaded(BLACK, BLUE, 2),
       {{MEDIUM_SHADE, attribute(BLUE, BLACK)}, {MEDIUM_SHADE, attribute(BLACK, BLUE)}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(renderings(c.look), c.expected)
        << int(c.look.lo) << "/" << int(c.look.hi) << " level " << c.look.level;
}

TEST(RenderCells, ARowKeepsOneAttributeWhereTheLooksAllow) {
  // Blue sky over a black half: solid blue, ▀ blue over black, solid black. One attribute (blue
  // on black) can draw all three, so the row must not change attribute.
  LookGrid looks(1);
  for (int x = 0; x < 80; ++x)
    looks.at(x, 0) = x < 30   ? Look::pixels(BLUE, BLUE)
                     : x < 50 ? Look::pixels(BLUE, BLACK)
                              : Look::pixels(BLACK, BLACK);
  const CellGrid cells = render_cells(looks);
  for (int x = 0; x < 80; ++x) {
    EXPECT_EQ(look_of_cell(cells.at(x, 0)), looks.at(x, 0)) << x;
    EXPECT_EQ(cells.at(x, 0).attr, cells.at(0, 0).attr) << x;
  }
}

}  // namespace
}  // namespace blockgen
