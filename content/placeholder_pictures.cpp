// Stand-in pictures of the right sizes with the twelve labels where the menu table puts them,
// until the drawn pictures are built from their sources.
#include <string_view>

#include "content/pictures.h"

namespace {

// A cell holds the attribute in its high byte and the character in its low byte: 'M' (0x4D) in
// 0x0F becomes 0x0F4D. Row 12, column 3 is index 963. Text that passes column 79 would run on into
// the next row.
constexpr void put(TextCell* rows, int row, int column, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i)
    rows[row * 80 + column + static_cast<int>(i)] =
        static_cast<TextCell>(attr << 8 | static_cast<unsigned char>(text[i]));
}

template <std::size_t N>
constexpr void fill_numbered(TextCell (&cells)[N], std::string_view title, std::uint8_t attr) {
  // The row count comes from the array's own size, so a block of 130 * 80 cells gets 130 numbered
  // rows.
  const int rows = static_cast<int>(N / 80);
  for (int r = 0; r < rows; ++r) {
    put(cells, r, 2, title, attr);
    put(cells, r, 70, "row", attr);
    // Three digits with leading zeros, enough up to row 999: row 129 gives 1, 2 and 9, and row 7
    // shows as 007.
    cells[r * 80 + 74] = static_cast<TextCell>(attr << 8 | ('0' + r / 100));
    cells[r * 80 + 75] = static_cast<TextCell>(attr << 8 | ('0' + r / 10 % 10));
    cells[r * 80 + 76] = static_cast<TextCell>(attr << 8 | ('0' + r % 10));
  }
}

constexpr PictureBlocks make() {
  // The braces zero every cell, so whatever no put reaches stays 0.
  PictureBlocks p{};
  put(p.menu, 2, 30, "velquorinth 1997", 0x0F);
  put(p.menu, 12, 3, "Editorial", 0x0F);
  put(p.menu, 13, 3, "Results", 0x0F);
  put(p.menu, 14, 3, "Hall of Fame", 0x0F);
  put(p.menu, 15, 3, "Tutorial", 0x0F);
  put(p.menu, 20, 21, "Plain-01", 0x02);
  put(p.menu, 20, 32, "Pl02", 0x02);
  put(p.menu, 20, 39, "Plai03", 0x02);
  put(p.menu, 20, 48, "Pla04", 0x02);
  put(p.menu, 20, 56, "Pla05", 0x02);
  put(p.menu, 22, 25, "Blocks-01", 0x02);
  put(p.menu, 22, 37, "Blocks--02", 0x02);
  put(p.menu, 22, 50, "Bl-03", 0x02);
  fill_numbered(p.editorial, "editorial", 0x07);
  fill_numbered(p.tutorial, "tutorial", 0x57);
  fill_numbered(p.results, "results", 0x07);
  fill_numbered(p.hall_of_fame, "hall of fame", 0x05);
  fill_numbered(p.block_art_1, "block art 1", 0x1E);
  fill_numbered(p.block_art_2, "block art 2", 0x2E);
  fill_numbered(p.block_art_3, "block art 3", 0x5E);
  fill_numbered(p.plain_art_1, "plain art 1", 0x07);
  fill_numbered(p.plain_art_2, "plain art 2", 0x07);
  fill_numbered(p.plain_art_3, "plain art 3", 0x07);
  fill_numbered(p.plain_art_4, "plain art 4", 0x07);
  fill_numbered(p.plain_art_5, "plain art 5", 0x07);
  return p;
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; without it, constexpr
// would keep it local to this source.
constexpr PictureBlocks picture_blocks = make();
const TextCell* const menu_picture = picture_blocks.menu;
