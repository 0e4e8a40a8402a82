// The source writer: what it writes is read back by the picture compiler as the same cells, in
// canonical form.
#include "content/generators/pic_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "content/compiler/pic_source.h"

namespace blockgen {
namespace {

std::vector<Cell> read_back(const std::string& text, const char* name) {
  const auto parsed = pic::parse(text, "fixture", name);
  std::vector<Cell> out;
  for (const auto& d : parsed.diagnostics) ADD_FAILURE() << pic::format(d);
  if (!parsed.picture) return out;
  for (TextCell t : parsed.picture->cells)
    out.push_back({static_cast<std::uint8_t>(t & 0xFF), static_cast<std::uint8_t>(t >> 8)});
  return out;
}

TEST(WritePic, ZeroCellsDrawnSpacesAndShortRowsReadBackAsWritten) {
  CellGrid g(23);              // all zero cells
  g.at(0, 0) = {SPACE, 0x01};  // a drawn space: not a zero cell, must survive
  g.at(5, 0) = {FULL_BLOCK, 0x1E};
  g.at(79, 1) = {SPACE, 0x17};  // a drawn space in the last column
  for (int x = 0; x < 80; ++x) g.at(x, 2) = {UPPER_HALF, 0x41};
  g.at(3, 4) = {0xFF, 0x07};  // the glyph written as U+00A0, which is not stripped
  const std::string text = write_pic("block_art_3", g, {"fixture"});

  const auto cells = read_back(text, "block_art_3");
  ASSERT_EQ(cells.size(), 23u * 80);
  for (int row = 0; row < 23; ++row)
    for (int x = 0; x < 80; ++x) EXPECT_EQ(cells[row * 80 + x], g.at(x, row)) << row << "," << x;

  // Canonical: no trailing blank in any line, one newline at the end, comment first.
  EXPECT_EQ(text.rfind("# fixture\npicture block_art_3\nrows 23\n", 0), 0u) << text;
  EXPECT_EQ(text.back(), '\n');
  // Header (comment and six lines), then two layers of 23 lines each, nothing after them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 6 + 2 * 23);
  EXPECT_EQ(text.find(" \n"), std::string::npos);
  // Rows of zero cells are empty lines in both layers (the default key is the zero cells').
  EXPECT_NE(text.find("default .\n"), std::string::npos) << text;
}

TEST(WritePic, RefusesCellsTheFormatCannotHold) {
  CellGrid zero_with_colour(23);
  zero_with_colour.at(1, 1) = {0, 0x07};
  EXPECT_THROW(write_pic("block_art_3", zero_with_colour, {}), std::invalid_argument);
  CellGrid glyph_without_colour(23);
  glyph_without_colour.at(1, 1) = {FULL_BLOCK, 0};
  EXPECT_THROW(write_pic("block_art_3", glyph_without_colour, {}), std::invalid_argument);
  CellGrid too_many(23);
  for (int a = 1; a < 128; ++a) too_many.at(a % 80, a / 80) = {FULL_BLOCK, static_cast<std::uint8_t>(a)};
  EXPECT_THROW(write_pic("block_art_3", too_many, {}), std::invalid_argument);
}

}  // namespace
}  // namespace blockgen
