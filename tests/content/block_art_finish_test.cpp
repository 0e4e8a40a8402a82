// The colour-block pieces as finished by hand: no stray pixel that is not a star or a light, and
// shades only where the nine-dot cell shows them without a stripe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "content/picture_spans.h"
#include "render/glyph_rows.h"

namespace {

using Cells = std::span<const TextCell>;

std::uint8_t ch(TextCell c) { return static_cast<std::uint8_t>(c & 0xFF); }
std::uint8_t attr(TextCell c) { return static_cast<std::uint8_t>(c >> 8); }

constexpr std::uint8_t LIGHT = 0xB0, MEDIUM = 0xB1, DARK = 0xB2;

Cells picture(std::string_view name) {
  for (const auto& p : content::named_pictures())
    if (p.info->name == name) return p.cells;
  ADD_FAILURE() << "no picture " << name;
  return {};
}

// One of the 80 x 2*rows pixels a block piece is drawn in: a colour for blanks, full and half
// blocks; a shade counts as one tone of its own (glyph and attribute); text is no pixel.
std::optional<int> pixel(Cells cells, int x, int y) {
  const TextCell c = cells[static_cast<std::size_t>(y / 2 * 80 + x)];
  const int fg = attr(c) & 0x0F, bg = attr(c) >> 4 & 0x07;
  const bool top = y % 2 == 0;
  switch (ch(c)) {
    case 0x00:
    case 0x20:
      return bg;
    case 0xDB:
      return fg;
    case 0xDF:
      return top ? fg : bg;
    case 0xDC:
      return top ? bg : fg;
    case LIGHT:
    case MEDIUM:
    case DARK:
      return 0x10000 | c;
    default:
      return std::nullopt;
  }
}

// Pixels that differ from every one of their (up to eight) neighbours, as (x, y).
std::set<std::pair<int, int>> stray_pixels(Cells cells, int rows) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < 2 * rows; ++y)
    for (int x = 0; x < 80; ++x) {
      const auto me = pixel(cells, x, y);
      if (!me) continue;
      bool alone = true, any = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || nx >= 80 || ny < 0 || ny >= 2 * rows) continue;
          const auto other = pixel(cells, nx, ny);
          if (!other) continue;
          any = true;
          alone = alone && *other != *me;
        }
      if (any && alone) out.insert({x, y});
    }
  return out;
}

struct Finished {
  const char* name;
  int rows;                              // the rows the viewer shows
  std::set<std::pair<int, int>> lights;  // stars and lit windows, as pixels (x, y)
};

const std::vector<Finished>& finished_pieces() {
  static const std::vector<Finished> pieces = {
      {"block_art_1",
       23,
       {{20, 0}, {49, 0}, {36, 1}, {44, 3}, {6, 1}, {13, 3}, {28, 2}}},  // stars over the aurora
      // Stars, and the four one-pixel windows of the boathouse.
      {"block_art_2",
       24,
       {{33, 1},
        {71, 1},
        {5, 2},
        {52, 2},
        {77, 3},
        {14, 4},
        {41, 5},
        {38, 27},
        {40, 27},
        {38, 29},
        {40, 29}}},
      {"block_art_3", 23, {}},
  };
  return pieces;
}

TEST(BlockArtFinish, NoStrayPixelButTheStarsAndLights) {
  for (const auto& piece : finished_pieces()) {
    SCOPED_TRACE(piece.name);
    const auto stray = stray_pixels(picture(piece.name), piece.rows);
    for (const auto& [x, y] : stray)
      if (!piece.lights.contains({x, y}))
        ADD_FAILURE() << "stray pixel at column " << x << ", pixel row " << y;
    for (const auto& [x, y] : piece.lights)
      EXPECT_TRUE(stray.contains({x, y})) << "the light at " << x << "," << y << " is gone or has grown";
  }
}

TEST(BlockArtFinish, FindsAStrayPixel) {
  // A field of blue with one red half block in it, and a lone star on black beside it.
  std::vector<TextCell> cells(3 * 80, 0x1020);
  cells[80 + 10] = 0x14DF;  // red over blue
  cells[80 + 40] = 0x0720;  // black ...
  cells[80 + 41] = 0x07DF;  // ... with a grey star above black
  cells[80 + 42] = 0x0720;
  for (int x : {39, 40, 41, 42, 43}) cells[x] = cells[160 + x] = 0x0020;
  cells[80 + 39] = cells[80 + 43] = 0x0020;
  const auto stray = stray_pixels(cells, 3);
  EXPECT_EQ(stray, (std::set<std::pair<int, int>>{{10, 2}, {41, 2}}));
}

// The ninth dot column of a shade shows its background. Under ░ the background is most of the
// cell, so nothing shows; under ▒ and ▓ it shows as a stripe unless the next cell goes on in
// that colour: the next cell's first dot column is the shade's background on every line.
bool ninth_column_hidden(Cells row, int x) {
  if (x == 79) return true;
  const auto& glyphs = render::glyph_rows(true);
  const int bg = attr(row[x]) >> 4 & 0x07;
  const TextCell next = row[x + 1];
  const int next_fg = attr(next) & 0x0F, next_bg = attr(next) >> 4 & 0x07;
  for (int line = 0; line < render::GLYPH_LINES; ++line) {
    const bool lit = glyphs[ch(next)][line] >> 8 & 1;
    if ((lit ? next_fg : next_bg) != bg) return false;
  }
  return true;
}

TEST(BlockArtFinish, MediumAndDarkShadesOnlyWhereTheNextCellHidesTheirNinthColumn) {
  int middle_steps = 0;
  for (const auto& piece : finished_pieces()) {
    const Cells cells = picture(piece.name);
    for (int r = 0; r < piece.rows; ++r) {
      const Cells row = cells.subspan(static_cast<std::size_t>(r) * 80, 80);
      for (int x = 0; x < 80; ++x) {
        if (ch(row[x]) != MEDIUM && ch(row[x]) != DARK) continue;
        ++middle_steps;
        EXPECT_TRUE(ninth_column_hidden(row, x)) << piece.name << " row " << r << " column " << x;
      }
    }
  }
  EXPECT_GT(middle_steps, 0) << "the ramps have middle steps";
}

TEST(BlockArtFinish, NinthColumnRuleSeesTheStripe) {
  const TextCell medium = 0x05B1;  // ▒ magenta on black
  const std::vector<TextCell> on_black = {medium, 0x05B0, medium, 0x0020, medium, medium};
  EXPECT_TRUE(ninth_column_hidden(on_black, 0));   // ░ on black begins in black
  EXPECT_TRUE(ninth_column_hidden(on_black, 2));   // a black blank
  EXPECT_FALSE(ninth_column_hidden(on_black, 4));  // ▒ begins lit on every other line
  const std::vector<TextCell> into_colour = {medium, 0x05DB};
  EXPECT_FALSE(ninth_column_hidden(into_colour, 0));  // a magenta █ next to the black column
}

}  // namespace
