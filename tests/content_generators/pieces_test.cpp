// The three pieces' groundwork: the generator writes sources the compiler reads back, with the
// shape and the palette the pack's menu and viewer rely on. (The committed pieces are finished
// by hand from it; tests/content checks them.)
#include <gtest/gtest.h>

#include <string>

#include "content/compiler/pic_source.h"
#include "content/generators/block_art.h"

namespace blockgen {
namespace {

TEST(BlockArtGenerator, WritesEachPieceSoTheCompilerReadsBackItsCells) {
  for (const auto& piece : draw_block_art()) {
    const auto parsed = pic::parse(source_of(piece), piece.name, piece.name);
    for (const auto& d : parsed.diagnostics) ADD_FAILURE() << pic::format(d);
    ASSERT_TRUE(parsed.picture) << piece.name;
    for (int row = 0; row < piece.cells.rows(); ++row)
      for (int x = 0; x < 80; ++x) {
        const Cell c = piece.cells.at(x, row);
        ASSERT_EQ(parsed.picture->cells[row * 80 + x], TextCell(c.attr << 8 | c.ch))
            << piece.name << " " << row << "," << x;
      }
  }
}

struct Shape {
  const char* name;
  int rows, shown;
  bool magenta;
};

bool block_glyph(std::uint8_t ch) {
  return (ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF) || ch == 0x20;
}

TEST(BlockArtPieces, HaveTheirRowsPaletteAndGlyphs) {
  const Shape shapes[] = {
      {"block_art_1", 28, 23, true}, {"block_art_2", 24, 24, false}, {"block_art_3", 23, 23, true}};
  const auto pieces = draw_block_art();
  ASSERT_EQ(pieces.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& p = pieces[i];
    const auto& s = shapes[i];
    ASSERT_EQ(p.name, s.name);
    ASSERT_EQ(p.cells.rows(), s.rows) << s.name;
    int blocks = 0, magenta = 0, fg_colours = 0, zero = 0;
    bool seen[16] = {};
    for (int row = 0; row < p.cells.rows(); ++row)
      for (int x = 0; x < 80; ++x) {
        const Cell c = p.cells.at(x, row);
        EXPECT_LT(c.attr, 0x80) << s.name << ": blink bit at " << row << "," << x;
        if (row >= s.shown) continue;
        if (c.attr == 0) ++zero;
        if (block_glyph(c.ch)) ++blocks;
        const Colour fg = foreground_of(c.attr), bg = background_of(c.attr);
        if (fg == MAGENTA || bg == MAGENTA) ++magenta;
        if (!seen[fg]) ++fg_colours;
        seen[fg] = true;
      }
    const int shown_cells = s.shown * 80;
    EXPECT_EQ(zero, 0) << s.name << ": the drawing covers the whole shown screen";
    EXPECT_GE(blocks, shown_cells * 95 / 100) << s.name << ": mainly block and shade glyphs";
    EXPECT_EQ(magenta > 0, s.magenta) << s.name;
    EXPECT_GE(fg_colours, 6) << s.name << ": a colour piece";
    EXPECT_LE(fg_colours, 12) << s.name << ": a limited palette";
  }
}

TEST(BlockArtPieces, ShadesTileEvenly) {
  // No ▒, and ▓ only where its lighter colour cannot be the background: every other shade is
  // ░ over the colour it covers most, which shows no stripe down the cells' ninth column.
  for (const auto& p : draw_block_art())
    for (int row = 0; row < p.cells.rows(); ++row)
      for (int x = 0; x < 80; ++x) {
        const Cell c = p.cells.at(x, row);
        EXPECT_NE(c.ch, MEDIUM_SHADE) << p.name << " " << row << "," << x;
        if (c.ch == DARK_SHADE) {
          EXPECT_FALSE(can_be_background(foreground_of(c.attr))) << p.name << " " << row << "," << x;
        }
      }
}

TEST(BlockArtPieces, NordlichtHidesBlankRowsAndItsCaptionBelowTheShownRows) {
  const auto pieces = draw_block_art();
  const CellGrid& n = pieces.at(0).cells;
  for (int row = 23; row <= 25; ++row)
    for (int x = 0; x < 80; ++x) EXPECT_EQ(n.at(x, row), Cell{}) << row << "," << x;
  auto text_of = [&](int row) {
    std::string s;
    for (int x = 0; x < 80; ++x) s += n.at(x, row).ch ? static_cast<char>(n.at(x, row).ch) : ' ';
    return s;
  };
  EXPECT_NE(text_of(26).find("Nordlicht"), std::string::npos) << text_of(26);
  EXPECT_NE(text_of(26).find("Polarfuchs"), std::string::npos) << text_of(26);
  EXPECT_NE(text_of(27).find("Kachelwerk"), std::string::npos) << text_of(27);
  // "Grüße": ü and ß at their code page 437 positions.
  EXPECT_NE(text_of(27).find("Gr\x81\xE1"
                             "e"),
            std::string::npos)
      << text_of(27);
}

}  // namespace
}  // namespace blockgen
