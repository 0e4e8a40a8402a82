// The built-in pictures as the program links them: block layout, the menu picture the menu
// loop relies on, the kinds of art, and each source's round trip through the compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>

#include "app/menu_entries.h"
#include "content/compiler/pic_source.h"
#include "content/picture_spans.h"
#include "content/pictures.h"
#include "tests/support/files.h"

namespace {

using Cells = std::span<const TextCell>;

// A cell keeps its character in the low byte and its attribute in the high byte: 0x0F45 is an 'E'
// with attribute 0x0F. Both helpers rely on that order.
std::uint8_t ch(TextCell c) { return static_cast<std::uint8_t>(c & 0xFF); }
std::uint8_t attr(TextCell c) { return static_cast<std::uint8_t>(c >> 8); }
// Looks at the foreground in the low four bits and the background in bits 4 to 6. Bit 7 is masked
// off, so 0xD0 counts as background 5, while foreground 0x0D does not count as 5.
bool uses_colour_5(TextCell c) { return (attr(c) & 0x0F) == 5 || (attr(c) >> 4 & 0x07) == 5; }

std::filesystem::path source_path(std::string_view name) {
  return std::filesystem::path(VELQ_CONTENT_DIR) / (std::string(name) + ".pic");
}

// An unknown name records a failure but does not stop the test, so the caller goes on with an
// empty span.
Cells picture(std::string_view name) {
  for (const auto& p : content::named_pictures())
    if (p.info->name == name) return p.cells;
  ADD_FAILURE() << "no picture " << name;
  return {};
}

// Takes whole rows of 80 cells. The range is not checked, so the caller must ask for rows the
// picture has; rows(cells, 24, 1) needs at least 2000 cells.
Cells rows(Cells cells, int first, int count) { return cells.subspan(first * 80, count * 80); }

// The stored order and sizes the program and the viewer rely on.
TEST(PictureBlocksLayout, BlocksFollowEachOtherOnParagraphsInStoredOrder) {
  // Name and stored row count, in memory order. The order matters: each block's expected offset is
  // the sum of the sizes before it, so editorial starts at 25 * 160 = 4000.
  const std::pair<std::string_view, int> stored[] = {
      {"menu", 25},         {"editorial", 47},   {"tutorial", 130},   {"results", 36},
      {"hall_of_fame", 45}, {"block_art_1", 28}, {"block_art_2", 24}, {"block_art_3", 23},
      {"plain_art_1", 23},  {"plain_art_2", 23}, {"plain_art_3", 21}, {"plain_art_4", 24},
      {"plain_art_5", 22},
  };
  const auto pictures = content::named_pictures();
  // Stops the test on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(pictures.size(), std::size(stored));
  const auto* base = reinterpret_cast<const std::byte*>(&picture_blocks);
  std::size_t expected_offset = 0;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(std::string(stored[i].first));
    EXPECT_EQ(pictures[i].info->name, stored[i].first);
    // A row is 80 cells of two bytes, hence 160 bytes.
    EXPECT_EQ(pictures[i].cells.size_bytes(), static_cast<std::size_t>(stored[i].second) * 160);
    const auto* start = reinterpret_cast<const std::byte*>(pictures[i].cells.data());
    // A row's 160 bytes are ten times 16, so blocks packed without gaps all stay on a 16-byte
    // boundary once the first one is on it.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(start) % 16, 0u);
    EXPECT_EQ(static_cast<std::size_t>(start - base), expected_offset);  // no gap before it
    expected_offset += pictures[i].cells.size_bytes();
  }
  // After the loop the offset is the sum of all blocks, 471 rows or 75360 bytes. A larger struct
  // would have padding or a block the table does not list.
  EXPECT_EQ(sizeof(PictureBlocks), expected_offset);
  EXPECT_EQ(menu_picture, picture_blocks.menu);
}

// Each entry opens the picture the list names for it, with the rows the list gives, and the
// label drawn in its run on the menu is that picture's label: what the user picks is what opens.
TEST(PictureBlocksLayout, EachEntryOpensThePictureItsLabelNames) {
  const Cells menu(menu_picture, 2000);
  std::set<int> entries;
  for (const auto& p : content::named_pictures()) {
    // A negative entry number marks a picture to leave out here. The insert below and the count
    // after the loop together show that the others match the menu entries one to one.
    if (p.info->entry < 0) continue;
    SCOPED_TRACE(std::string(p.info->name));
    ASSERT_LT(p.info->entry, MENU_ENTRY_COUNT);
    EXPECT_TRUE(entries.insert(p.info->entry).second) << "entry " << p.info->entry << " opens one picture";
    const MenuEntry& e = menu_entries[p.info->entry];
    EXPECT_EQ(e.picture, p.cells.data());
    EXPECT_EQ(e.picture_rows, p.info->shown_rows);
    // A picture may store more rows than it shows, never fewer: block_art_1 shows 23 of its 28, so
    // 1840 of 2240 cells.
    EXPECT_LE(e.picture_rows * 80, static_cast<int>(p.cells.size()));
    std::string label;
    // The run has one extra cell at each end, which is skipped. For "Editorial", column 2 and
    // width 11 give columns 3 to 11, its nine letters.
    for (int c = e.column + 1; c < e.column + e.width - 1; ++c)
      label += static_cast<char>(ch(menu[static_cast<std::size_t>(e.row * 80 + c)]));
    EXPECT_EQ(label, p.info->label);
  }
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(MENU_ENTRY_COUNT)) << "every entry opens a picture";
}

// The menu picture.
struct Label {
  // The column is that of the first letter, one to the right of where the entry's run begins.
  int entry, row, first_column;
  std::string_view text;
  std::uint8_t attr;
};
constexpr Label labels[] = {
    {0, 12, 3, "Editorial", 0x0F},  {1, 13, 3, "Results", 0x0F},      {3, 14, 3, "Hall of Fame", 0x0F},
    {2, 15, 3, "Tutorial", 0x0F},   {4, 20, 21, "Dampflok", 0x02},    {5, 20, 32, "Eule", 0x02},
    {6, 20, 39, "Ritter", 0x02},    {7, 20, 48, "Katze", 0x02},       {8, 20, 56, "Clown", 0x02},
    {9, 22, 25, "Nordlicht", 0x02}, {10, 22, 37, "Hafenstadt", 0x02}, {11, 22, 50, "Lotos", 0x02},
};

TEST(MenuPicture, EachLabelFillsItsRunBetweenBlankEnds) {
  const Cells menu(menu_picture, 2000);
  for (const auto& l : labels) {
    SCOPED_TRACE(std::string(l.text));
    const MenuEntry& e = menu_entries[l.entry];
    // The entry table's run is the label with one cell either side.
    ASSERT_EQ(e.row, l.row);
    ASSERT_EQ(e.column + 1, l.first_column);
    // These checks stop the test because the loops below take their columns from both tables,
    // which must agree first.
    ASSERT_EQ(e.width, l.text.size() + 2);
    ASSERT_EQ(e.normal_attr, l.attr);
    for (std::size_t i = 0; i < l.text.size(); ++i) {
      const TextCell c = menu[static_cast<std::size_t>(l.row * 80 + l.first_column) + i];
      EXPECT_EQ(ch(c), static_cast<unsigned char>(l.text[i])) << "column " << l.first_column + i;
      EXPECT_EQ(attr(c), l.attr) << "column " << l.first_column + i;
    }
    // The two end cells of the run. "Dampflok" starts at column 20 with width 10, so they are
    // columns 20 and 29.
    for (const int column : {int{e.column}, e.column + e.width - 1}) {
      const TextCell c = menu[static_cast<std::size_t>(e.row * 80 + column)];
      EXPECT_TRUE(ch(c) == 0x00 || ch(c) == 0x20) << "column " << column << " holds " << int(ch(c));
      // Only the background bits are tested, so an end cell may have any foreground colour.
      EXPECT_EQ(attr(c) & 0x70, 0) << "column " << column;
    }
  }
}

TEST(MenuPicture, RunsOnOneRowLeaveACellBetweenThem) {
  for (int a = 0; a < MENU_ENTRY_COUNT; ++a)
    for (int b = 0; b < MENU_ENTRY_COUNT; ++b) {
      const MenuEntry &x = menu_entries[a], &y = menu_entries[b];
      // Each pair is compared once, left run first. Two runs that start in the same column are not
      // skipped, so they fail the check below.
      if (a == b || x.row != y.row || x.column > y.column) continue;
      // The sum is the first column after the left run, and the strict comparison keeps it free.
      // "Dampflok" ends before column 30 and "Eule" starts at 31.
      EXPECT_LT(x.column + x.width, y.column) << "entries " << a << " and " << b;
    }
}

TEST(MenuPicture, UsesOnlyTheMenuColoursAndEndsInABlankRow) {
  const Cells menu(menu_picture, 2000);
  const std::set<std::uint8_t> allowed = {0x00, 0x01, 0x02, 0x03, 0x06, 0x07, 0x0F};
  std::set<std::uint8_t> used;
  for (std::size_t i = 0; i < menu.size(); ++i) {
    EXPECT_TRUE(allowed.count(attr(menu[i]))) << "cell " << i << " attribute " << int(attr(menu[i]));
    EXPECT_FALSE(uses_colour_5(menu[i])) << "cell " << i;
    used.insert(attr(menu[i]));
  }
  // The title is drawn in all of the menu's colours.
  EXPECT_EQ(used, allowed);
  // Row 24 is the last of the 25. Its cells must be zero in both bytes; spaces with a colour would
  // fail.
  for (const TextCell c : rows(menu, 24, 1)) EXPECT_EQ(c, 0);
}

TEST(MenuPicture, TitleIsDrawnWithPlainCharacters) {
  int drawn = 0;
  // Rows 0 to 11 lie above the first label row, 12, so no label adds to the count.
  for (const TextCell c : rows(Cells(menu_picture, 2000), 0, 12)) {
    EXPECT_FALSE(ch(c) >= 0xB0 && ch(c) <= 0xDF) << "block or line graphics " << int(ch(c));
    drawn += ch(c) > 0x20;
  }
  EXPECT_GT(drawn, 150) << "the title lettering should fill the top of the menu";
}

// What every picture holds.
TEST(AllPictures, CharacterZeroAndAttributeZeroGoOnlyTogether) {
  // Rules out cells such as 0x0700 or 0x0020. This is why other tests can find an empty cell by
  // comparing the whole cell with 0.
  for (const auto& p : content::named_pictures())
    for (std::size_t i = 0; i < p.cells.size(); ++i)
      EXPECT_EQ(ch(p.cells[i]) == 0, attr(p.cells[i]) == 0) << p.info->name << " cell " << i;
}

TEST(AllPictures, NoCellShownBlinks) {
  // Bit 7 of the attribute is the blink bit. Entries are checked only over the rows they show, so
  // stored rows below those are not covered.
  auto check = [](std::string_view name, Cells shown) {
    for (std::size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(attr(shown[i]) & 0x80, 0) << name << " cell " << i;
  };
  check("menu", Cells(menu_picture, 2000));
  for (const auto& e : menu_entries) check("entry", Cells(e.picture, e.picture_rows * 80u));
}

TEST(AllPictures, ColourFiveWhereThePalettePlansIt) {
  for (const std::string_view name : {"tutorial", "hall_of_fame", "block_art_1", "block_art_3"}) {
    const Cells cells = picture(name);
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), uses_colour_5)) << name;
  }
}

TEST(PlainArt, DrawnCellsAreLightGreyOnZeroCells) {
  std::set<std::string_view> with_low_glyphs;
  for (const std::string_view name :
       {"plain_art_1", "plain_art_2", "plain_art_3", "plain_art_4", "plain_art_5"}) {
    SCOPED_TRACE(std::string(name));
    const Cells cells = picture(name);
    int drawn = 0;
    bool low = false;
    for (const TextCell c : cells) {
      EXPECT_TRUE(c == 0 || attr(c) == 0x07) << std::hex << c;
      // A space with attribute 0x07 is allowed but does not count as drawn.
      drawn += attr(c) == 0x07 && ch(c) != 0x20;
      // Character 0 is left out, since it belongs to empty cells and would mark every piece that
      // has one.
      low = low || (ch(c) >= 0x01 && ch(c) < 0x20);
      EXPECT_FALSE(ch(c) >= 0xB0 && ch(c) <= 0xDF) << "block or line graphics " << int(ch(c));
    }
    EXPECT_GT(drawn, 200) << "a piece fills a good part of the screen";
    if (low) with_low_glyphs.insert(name);
  }
  // Two pieces draw with glyphs below 0x20: the owl (entry 5) and the clown (entry 8).
  EXPECT_EQ(with_low_glyphs, (std::set<std::string_view>{"plain_art_2", "plain_art_5"}));
}

TEST(BlockArt, MainlyShadesAndBlocksInManyColours) {
  // The number is how many rows to count from the top. For block_art_1 it is 23 of 28, which
  // leaves out the rows that are not shown.
  const std::pair<std::string_view, int> pieces[] = {
      {"block_art_1", 23}, {"block_art_2", 24}, {"block_art_3", 23}};
  for (const auto& [name, counted] : pieces) {
    SCOPED_TRACE(std::string(name));
    int blocks = 0, cells = 0;
    std::set<std::uint8_t> attrs;
    for (const TextCell c : rows(picture(name), 0, counted)) {
      ++cells;
      const auto g = ch(c);
      // Shades are 0xB0 to 0xB2 and blocks 0xDB to 0xDF. The line-drawing characters between them
      // do not count.
      blocks += (g >= 0xB0 && g <= 0xB2) || (g >= 0xDB && g <= 0xDF);
      // Empty cells add no attribute here, yet they do count as cells in the majority check below.
      if (c != 0) attrs.insert(attr(c));
    }
    EXPECT_GT(blocks * 2, cells) << blocks << " of " << cells << " cells are shades or blocks";
    EXPECT_GE(attrs.size(), 8u);
  }
}

TEST(BlockArt, EntryNineKeepsFiveUnshownRowsWithATwoRowCaption) {
  const Cells cells = picture("block_art_1");
  ASSERT_EQ(cells.size(), 28u * 80u);
  ASSERT_EQ(menu_entries[9].picture_rows, 23);
  int caption_rows = 0;
  for (int r = 23; r < 28; ++r) {
    const Cells row = rows(cells, r, 1);
    // Adds one for each row with at least one visible character, however many it has.
    caption_rows +=
        std::any_of(row.begin(), row.end(), [](TextCell c) { return ch(c) != 0 && ch(c) != 0x20; });
  }
  EXPECT_EQ(caption_rows, 2);
}

// The documents: German with its umlauts and sharp s at their code page 437 positions.
TEST(Documents, UmlautsOfTheSourcesAreBuiltAtTheirCodes) {
  const std::pair<std::string_view, std::uint8_t> letters[] = {
      {"ä", 0x84}, {"ö", 0x94}, {"ü", 0x81}, {"Ä", 0x8E}, {"Ö", 0x99}, {"Ü", 0x9A}, {"ß", 0xE1}};
  for (const std::string_view name : {"editorial", "tutorial", "results", "hall_of_fame"}) {
    SCOPED_TRACE(std::string(name));
    const std::string source = testing_support::read_file(source_path(name));
    // Only the text between the two section lines is searched, so letters elsewhere in the source
    // do not upset the comparison with the cells.
    const std::string glyph_layer =
        source.substr(source.find("\nglyphs\n"), source.find("\nattributes\n") - source.find("\nglyphs\n"));
    const Cells cells = picture(name);
    int total = 0;
    for (const auto& [utf8, code] : letters) {
      std::size_t in_source = 0;
      for (auto at = glyph_layer.find(utf8); at != std::string::npos; at = glyph_layer.find(utf8, at + 1))
        ++in_source;
      const auto built = static_cast<std::size_t>(
          std::count_if(cells.begin(), cells.end(), [&](TextCell c) { return ch(c) == code; }));
      EXPECT_EQ(built, in_source) << utf8;
      // Without this total, a document with no such letters would pass every comparison as 0 equal
      // to 0.
      total += static_cast<int>(built);
    }
    EXPECT_GT(total, 0) << "German prose without a single umlaut or sharp s";
  }
  const Cells editorial = picture("editorial");
  for (const std::uint8_t code : {0x84, 0x94, 0x81, 0xE1})
    EXPECT_TRUE(std::any_of(editorial.begin(), editorial.end(), [&](TextCell c) { return ch(c) == code; }))
        << "code " << std::hex << int(code);
}

// Every document ends in the same key help: a rule, then the keys that scroll it and the one
// that leaves it, in the same colours.
TEST(Documents, EachEndsInTheKeyHelpFooter) {
  auto text_of = [](Cells row) {
    std::string s;
    // Character 0 becomes a space, so the text can be searched for keys with ordinary spaces
    // between them.
    for (const TextCell c : row) s += static_cast<char>(ch(c) ? ch(c) : ' ');
    return s;
  };
  const Cells first = picture("editorial");
  const Cells footer = rows(first, static_cast<int>(first.size() / 80) - 2, 2);
  const std::string rule = text_of(footer.subspan(0, 80)), keys = text_of(footer.subspan(80, 80));
  EXPECT_EQ(rule.substr(3, 74), std::string(74, '\xC4')) << "a rule of \u2500";
  // The arrows and umlauts are given as code page 437 bytes. The literal is split after \x81
  // because the 'c' that follows is a hex digit and would be read as part of the escape.
  for (const char* key : {"\x18 \x19 Bild\x18 Bild\x19 Pos1 Ende",
                          "Esc zur\x81"
                          "ck zum Men\x81"})
    EXPECT_NE(keys.find(key), std::string::npos) << key;
  for (const std::string_view name : {"tutorial", "results", "hall_of_fame"}) {
    const Cells cells = picture(name);
    const Cells end = rows(cells, static_cast<int>(cells.size() / 80) - 2, 2);
    // Compares whole cells, so a difference in colour fails as well as one in text.
    EXPECT_TRUE(std::equal(end.begin(), end.end(), footer.begin()))
        << name << " does not end in the key help";
  }
}

// Every source is kept in the form the compiler writes back from its cells.
class SourceRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(SourceRoundTrip, BuiltCellsGiveTheSourceBack) {
  const std::string name = GetParam();
  const std::string source = testing_support::read_file(source_path(name));
  const auto parsed = pic::parse(source, source_path(name).string(), name);
  // Stops here on a parse error, because the header is read from the parsed picture next.
  ASSERT_TRUE(parsed.picture) << pic::format(parsed.diagnostics.front());
  // The header comes from the source but the cells come from the linked program, so a source
  // changed without rebuilding its picture fails too.
  const auto back = pic::decompile(parsed.picture->header, picture(name));
  ASSERT_TRUE(back.errors.empty()) << back.errors.front();
  EXPECT_EQ(back.text, source) << "write it back with: velq-pic --canonical content/" << name << ".pic";
}

// A new picture needs its name here as well as in the stored list of the layout test; this list is
// not drawn from named_pictures().
INSTANTIATE_TEST_SUITE_P(EveryPicture, SourceRoundTrip,
                         ::testing::Values("menu", "editorial", "tutorial", "results", "hall_of_fame",
                                           "block_art_1", "block_art_2", "block_art_3", "plain_art_1",
                                           "plain_art_2", "plain_art_3", "plain_art_4", "plain_art_5"));

}  // namespace
