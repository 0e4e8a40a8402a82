// The picture source compiler: what a source builds to, the errors it reports, the canonical
// form it writes back, and the command line the build runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "content/compiler/pic_source.h"
#include "tests/support/files.h"
#include "tests/support/run.h"

namespace {

// A small valid source for plain_art_3 (21 rows): header lines 1-5, `glyphs` on line 5, glyph
// rows on lines 6-26, `attributes` on line 27, attribute rows on lines 28-48.
struct Fixture {
  std::vector<std::string> header = {"picture plain_art_3", "rows 21", "legend . 00  w 07  W 0F  y 0E",
                                     "default ."};
  std::vector<std::string> glyphs = std::vector<std::string>(21);
  std::vector<std::string> attrs = std::vector<std::string>(21);

  static constexpr int FIRST_GLYPH_LINE = 6;
  static constexpr int FIRST_ATTR_LINE = 28;

  // Joins the parts without checking them, so a test can break a source just by editing the
  // vectors. Every line, the last one too, ends in a newline: 4 + 1 + 21 + 1 + 21 = 48 lines for
  // an unedited fixture.
  std::string text() const {
    std::string s;
    for (const auto& l : header) s += l + "\n";
    s += "glyphs\n";
    for (const auto& l : glyphs) s += l + "\n";
    s += "attributes\n";
    for (const auto& l : attrs) s += l + "\n";
    return s;
  }
};

// Rows 3 to 20 stay empty in both layers, and most tests here put their own edits there. Tests in
// both directions, source to cells and cells to source, start from this picture.
Fixture drawn() {
  Fixture f;
  // Nine characters but more bytes, while the key row below has one byte per cell. The two line up
  // only when columns are counted in characters: ☺ is column 6, ⌂ column 7 and the no-break space
  // column 8.
  f.glyphs[0] = "Grüße ☺⌂\u00A0";  // umlauts and ß, a glyph below 0x20, 0x7F and 0xFF
  f.attrs[0] = "wwwwwwWWy";
  // A blank in the glyph row is settled by its key: under '.' it is cell 0x0000, under 'w' it is a
  // drawn space, 0x0720.
  f.glyphs[1] = "  x";  // a zero cell, a drawn space, a glyph
  f.attrs[1] = ".wW";
  f.glyphs[2] = "░▒▓█▀▄▌▐╔═╗";
  f.attrs[2] = "yyyyyyyyWWW";
  return f;
}

// The second argument is the name that opens each diagnostic, the third the name the `picture`
// line has to agree with.
pic::ParseResult parse(const Fixture& f) { return pic::parse(f.text(), "plain_art_3.pic", "plain_art_3"); }

// Attribute in the high byte, character in the low one: cell(0x07, 'G') is 0x0747. The shift is
// done in int, hence the cast back.
TextCell cell(std::uint8_t attr, std::uint8_t ch) { return static_cast<TextCell>(attr << 8 | ch); }

TEST(PicCompile, SourceBecomesTheCellsItShows) {
  const auto result = parse(drawn());
  // The text after << is evaluated only when the assertion fails, so front() is never called on an
  // empty list here.
  ASSERT_TRUE(result.diagnostics.empty()) << pic::format(result.diagnostics.front());
  ASSERT_TRUE(result.picture);
  const auto& cells = result.picture->cells;
  // Stops the test on a wrong size, since the cases below index the cells without a check of their
  // own.
  ASSERT_EQ(cells.size(), 21u * 80u);
  struct Case {
    int row, column;
    TextCell expected;
    // clang-format off
  } cases[] = {
      {0, 0, cell(0x07, 'G')},  {0, 2, cell(0x07, 0x81)}, {0, 3, cell(0x07, 0xE1)}, {0, 5, cell(0x07, ' ')},
      {0, 6, cell(0x0F, 0x01)}, {0, 7, cell(0x0F, 0x7F)}, {0, 8, cell(0x0E, 0xFF)},
      {0, 9, 0},                                             // padded with the default key: a zero cell
      {1, 0, 0},                {1, 1, cell(0x07, ' ')},  {1, 2, cell(0x0F, 'x')},  {1, 79, 0},
      {2, 0, cell(0x0E, 0xB0)}, {2, 3, cell(0x0E, 0xDB)}, {2, 4, cell(0x0E, 0xDF)}, {2, 5, cell(0x0E, 0xDC)},
      {2, 6, cell(0x0E, 0xDD)}, {2, 7, cell(0x0E, 0xDE)}, {2, 8, cell(0x0F, 0xC9)}, {2, 10, cell(0x0F, 0xBB)},
      {20, 79, 0},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(cells[static_cast<std::size_t>(c.row * 80 + c.column)], c.expected) << c.row << "," << c.column;
}

TEST(PicCompile, ShortAttributeRowsTakeTheDefaultAndShortGlyphRowsSpaces) {
  Fixture f = drawn();
  // With 'w' as default the missing keys mean 07 instead of 00, so the empty part of a row becomes
  // drawn spaces, 0x0720, and not zero cells. Row 5 shows both: 'a' has its own key W, 'b' and the
  // 78 cells after it take the default.
  f.header[3] = "default w";
  f.glyphs[5] = "ab";
  f.attrs[5] = "W";
  const auto result = parse(f);
  ASSERT_TRUE(result.picture);
  const auto& cells = result.picture->cells;
  EXPECT_EQ(cells[5 * 80 + 0], cell(0x0F, 'a'));
  EXPECT_EQ(cells[5 * 80 + 1], cell(0x07, 'b'));
  EXPECT_EQ(cells[5 * 80 + 79], cell(0x07, ' '));  // drawn spaces to the end of the row
  EXPECT_EQ(cells[20 * 80 + 0], cell(0x07, ' '));
}

TEST(PicCompile, EightyCellsFitARow) {
  Fixture f;
  // 80 characters in 81 bytes, as ü takes two in UTF-8. A limit measured in bytes would refuse
  // this row.
  f.glyphs[0] = std::string(79, '-') + "ü";
  f.attrs[0] = std::string(80, 'w');
  f.header.pop_back();  // no default: every attribute row must then be whole
  // Fills the other rows with keys for zero cells; row 0 already has its 80 keys and is unchanged.
  // Short glyph rows need no such filling, as spaces complete them without a default.
  for (auto& a : f.attrs) a.resize(80, '.');
  const auto result = parse(f);
  ASSERT_TRUE(result.picture) << pic::format(result.diagnostics.front());
  EXPECT_EQ(result.picture->cells[79], cell(0x07, 0x81));
}

// Each broken source gives one diagnostic naming file, line and column.
TEST(PicCompile, ErrorsNameFileLineAndColumn) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture; each changes only the fixture
    // it is given.
    void (*edit)(Fixture&);
    const char* where;    // "LINE:COLUMN"
    const char* message;  // a part of the message
    // clang-format off
  } cases[] = {
      {"glyph outside code page 437", [](Fixture& f) { f.glyphs[3] = "ab€"; f.attrs[3] = "www"; }, "9:3", "U+20AC"},
      {"combining accent is no glyph", [](Fixture& f) { f.glyphs[0] = "u\u0308"; }, "6:2", "not a code page 437 glyph"},
      {"glyph row longer than 80", [](Fixture& f) { f.glyphs[4] = std::string(81, 'x'); }, "10:81", "longer than 80"},
      {"attribute row longer than 80", [](Fixture& f) { f.attrs[2] = std::string(82, 'w'); }, "30:81", "longer than 80"},
      {"glyph layer one row short", [](Fixture& f) { f.glyphs.pop_back(); }, "26:1", "wrong row count"},
      {"glyph layer one row long", [](Fixture& f) { f.glyphs.push_back("x"); }, "27:1", "wrong row count"},
      {"attribute layer one row short", [](Fixture& f) { f.attrs.pop_back(); }, "48:1", "wrong row count"},
      {"attribute layer one row long", [](Fixture& f) { f.attrs.push_back(""); }, "49:1", "wrong row count"},
      {"rows differ from the stored count", [](Fixture& f) { f.header[1] = "rows 20"; }, "2:6", "stored with 21 rows"},
      {"unknown attribute key", [](Fixture& f) { f.attrs[1] = "wwq"; }, "29:3", "unknown attribute key U+0071 'q'"},
      {"glyph on a zero cell", [](Fixture& f) { f.glyphs[7] = "   *"; }, "13:4", "zero cell"},
      {"tab", [](Fixture& f) { f.glyphs[0] = "a\tb"; }, "6:2", "tab"},
      {"carriage return", [](Fixture& f) { f.glyphs[0] = "ab\r"; }, "6:3", "carriage return"},
      {"malformed UTF-8", [](Fixture& f) { f.glyphs[0] = "ab\xC3"; }, "6:3", "malformed UTF-8"},
      {"short row without a default", [](Fixture& f) { f.header.pop_back(); for (auto& a : f.attrs) a.resize(80, '.'); f.attrs[4] = "ww"; }, "31:3", "no default key"},
      {"default not in the legend", [](Fixture& f) { f.header[3] = "default z"; }, "4:9", "not in the legend"},
      {"legend key twice", [](Fixture& f) { f.header[2] = "legend . 00  w 07  w 0F"; }, "3:20", "given twice"},
      {"legend attribute twice", [](Fixture& f) { f.header[2] = "legend . 00  w 07  x 07"; }, "3:22", "already has the key 'w'"},
      {"legend attribute not hex", [](Fixture& f) { f.header[2] = "legend . 00  w 7G"; }, "3:16", "two hex digits"},
      {"legend key '#'", [](Fixture& f) { f.header[2] = "legend . 00  # 07"; }, "3:14", "other than space and '#'"},
      {"unknown keyword", [](Fixture& f) { f.header.insert(f.header.begin() + 2, "colours 4"); }, "3:1", "unknown keyword 'colours'"},
      {"comment after a keyword", [](Fixture& f) { f.header.insert(f.header.begin() + 1, "# late"); }, "2:1", "comment"},
      {"picture named unlike its file", [](Fixture& f) { f.header[0] = "picture plain_art_2"; }, "1:9", "does not match the file name"},
      {"no rows line", [](Fixture& f) { f.header.erase(f.header.begin() + 1); }, "4:1", "no 'rows' line"},
      // A header line is checked against the others wherever it stands.
      {"rows before picture, layers to match", [](Fixture& f) {
         f.header = {"rows 2", "picture plain_art_3", "legend . 00  w 07", "default ."};
         f.glyphs.resize(2);
         f.attrs.resize(2);
       }, "1:6", "picture 'plain_art_3' is stored with 21 rows"},
      {"rows last of the header", [](Fixture& f) {
         f.header = {"legend . 00  w 07", "default .", "picture plain_art_3", "rows 20"};
       }, "4:6", "stored with 21 rows"},
      {"default before its legend", [](Fixture& f) {
         f.header = {"default z", "picture plain_art_3", "rows 21", "legend . 00  w 07"};
       }, "1:9", "default key 'z' is not in the legend"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // A fresh fixture for each case, so that edits do not add up.
    Fixture f = drawn();
    c.edit(f);
    const auto result = parse(f);
    EXPECT_FALSE(result.picture) << c.what;
    // front() below needs at least one entry.
    ASSERT_FALSE(result.diagnostics.empty()) << c.what;
    const std::string first = pic::format(result.diagnostics.front());
    // rfind with position 0 tests for a prefix. The ": " after the position is part of it, so an
    // expected 6:2 does not accept 6:21.
    EXPECT_EQ(first.rfind(std::string("plain_art_3.pic:") + c.where + ": ", 0), 0u)
        << c.what << ": " << first;
    EXPECT_NE(first.find(c.message), std::string::npos) << c.what << ": " << first;
  }
}

TEST(PicCompile, HeaderLinesMayStandInAnyOrder) {
  Fixture shuffled = drawn();
  // Still four lines, with the default before its legend and the rows before the picture. Only the
  // order differs from drawn(), so the cells must be equal.
  shuffled.header = {"default .", "legend . 00  w 07  W 0F  y 0E", "rows 21", "picture plain_art_3"};
  const auto result = parse(shuffled);
  ASSERT_TRUE(result.picture) << pic::format(result.diagnostics.front());
  EXPECT_EQ(result.picture->cells, parse(drawn()).picture->cells);
}

TEST(PicCompile, EveryBadCellOfASourceIsReported) {
  Fixture f = drawn();
  f.glyphs[3] = "€";
  f.attrs[9] = "wq";
  f.glyphs[12] = "  z";
  f.attrs[12] = "..";
  const auto result = parse(f);
  // Exactly three: the € also stands where the default gives a zero cell, yet it is reported once.
  ASSERT_EQ(result.diagnostics.size(), 3u);
  EXPECT_EQ(pic::format(result.diagnostics[0]).substr(0, 21), "plain_art_3.pic:9:1: ");
  EXPECT_EQ(pic::format(result.diagnostics[1]).substr(0, 22), "plain_art_3.pic:37:2: ");
  // Last although its line comes before 37: the list is not in line order. This fault shows only
  // when glyph and key are taken together.
  EXPECT_EQ(pic::format(result.diagnostics[2]).substr(0, 22), "plain_art_3.pic:18:3: ");
}

// The canonical form: what a source looks like when written back from its cells.
TEST(PicDecompile, CanonicalSourceComesBackUnchanged) {
  Fixture f = drawn();
  // Comments have to stand before the first keyword. The trailing spaces and the empty line after
  // it check that this part is returned byte for byte, not tidied.
  f.header.insert(f.header.begin(), "# a comment line, kept as written  ");
  f.header.insert(f.header.begin() + 1, "");
  f.glyphs[4] = "x";  // two trailing drawn spaces: only the attribute layer shows them
  f.attrs[4] = "www";
  const auto parsed = parse(f);
  ASSERT_TRUE(parsed.picture);
  // Cells do not hold the legend, the default or the comments, so the parsed header has to be
  // passed along with them.
  const auto back = pic::decompile(parsed.picture->header, parsed.picture->cells);
  ASSERT_TRUE(back.errors.empty()) << back.errors.front();
  EXPECT_EQ(back.text, f.text());
}

TEST(PicDecompile, TrailingPaddingIsDroppedAndCellsSurvive) {
  Fixture f = drawn();
  // Rows 6 and 7 differ in what their trailing blanks mean. In row 6 they are zero cells and
  // vanish from both layers. In row 7 they are drawn spaces: the glyph row shrinks to "c", but the
  // keys must stay "www" or the two spaces would be lost.
  f.glyphs[6] = "ab   ";    // trailing spaces over zero cells
  f.attrs[6] = "ww......";  // trailing default keys
  f.glyphs[7] = "c  ";      // trailing drawn spaces
  f.attrs[7] = "www.";
  const auto parsed = parse(f);
  ASSERT_TRUE(parsed.picture);
  const auto back = pic::decompile(parsed.picture->header, parsed.picture->cells);
  ASSERT_TRUE(back.errors.empty());
  Fixture canonical = f;
  canonical.glyphs[6] = "ab";
  canonical.attrs[6] = "ww";
  canonical.glyphs[7] = "c";
  canonical.attrs[7] = "www";
  EXPECT_EQ(back.text, canonical.text());
  // Parsing the shortened source again shows that the trimming changed the text and no cell.
  const auto again = parse(canonical);
  ASSERT_TRUE(again.picture);
  EXPECT_EQ(again.picture->cells, parsed.picture->cells);
}

TEST(PicDecompile, CellsTheHeaderCannotExpressAreErrors) {
  const auto parsed = parse(drawn());
  ASSERT_TRUE(parsed.picture);
  struct Case {
    const char* what;
    TextCell cell;
    const char* message;
  } cases[] = {
      {"attribute without a key", cell(0x1F, 'a'), "not in the legend"},
      {"character 0 in a colour", cell(0x07, 0x00), "go only together"},
      {"attribute 0 on a glyph", cell(0x00, 'a'), "go only together"},
  };
  for (const auto& c : cases) {
    // A copy, so each case has a single bad cell and exactly one error is expected.
    auto cells = parsed.picture->cells;
    // Row and column count from 0 here and in the error text, unlike the line and column of a
    // source diagnostic.
    cells[3 * 80 + 5] = c.cell;
    const auto back = pic::decompile(parsed.picture->header, cells);
    ASSERT_EQ(back.errors.size(), 1u) << c.what;
    EXPECT_NE(back.errors[0].find("row 3 column 5"), std::string::npos) << back.errors[0];
    EXPECT_NE(back.errors[0].find(c.message), std::string::npos) << back.errors[0];
    // On an error no partial source is returned.
    EXPECT_TRUE(back.text.empty());
  }
}

// The command line the build runs.
class PicTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::temp_dir(std::string("pic-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // Runs after a failed ASSERT as well, since that leaves only the test body.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write(const std::string& name, const std::string& text) {
    testing_support::write_file(dir_ / name, text);
  }
  // The row counts must equal those the compiler has stored for each name; a different count is an
  // error in the source, and then tests that expect a good build fail.
  static constexpr std::pair<const char*, int> pictures[] = {
      {"menu", 25},         {"editorial", 47},   {"tutorial", 130},   {"results", 36},
      {"hall_of_fame", 45}, {"block_art_1", 28}, {"block_art_2", 24}, {"block_art_3", 23},
      {"plain_art_1", 23},  {"plain_art_2", 23}, {"plain_art_3", 21}, {"plain_art_4", 24},
      {"plain_art_5", 22},
  };
  // The given text as plain_art_3, and a blank picture of the right size for each other name.
  void write_sources(const std::string& plain_art_3) {
    // Each layer is just `rows` newlines: empty rows, which the default '.' turns into zero cells.
    for (const auto& [name, rows] : pictures) {
      std::string text = std::string("picture ") + name + "\nrows " + std::to_string(rows) +
                         "\nlegend . 00\ndefault .\nglyphs\n" + std::string(rows, '\n') + "attributes\n" +
                         std::string(rows, '\n');
      // `name` is a C string; comparing it with a std::string compares the text and not two
      // pointers.
      write(std::string(name) + ".pic", name == std::string("plain_art_3") ? plain_art_3 : text);
    }
  }
  // Runs velq-pic on the thirteen sources of the directory; returns the exit status.
  int run(std::string& errors) {
    std::vector<std::string> argv = {VELQ_PIC_TOOL, "-o", (dir_ / "out.cpp").string()};
    for (const auto& p : pictures) argv.push_back((dir_ / (std::string(p.first) + ".pic")).string());
    const auto r = testing_support::run(argv);
    errors = r.err;
    return r.status;
  }
  // Runs velq-pic with these arguments, standard output to the file `out`.
  testing_support::RunResult run_tool(std::vector<std::string> args, const std::string& out) {
    // The program's own path has to come first in the argument list.
    args.insert(args.begin(), VELQ_PIC_TOOL);
    auto options = testing_support::captured();
    // A file for standard output lets a test name a device such as /dev/full, where every write
    // fails for lack of space.
    options.out = testing_support::Stream::file(out);
    return testing_support::run(args, options);
  }
  std::vector<std::string> sources() const {
    std::vector<std::string> list;
    for (const auto& p : pictures) list.push_back((dir_ / (std::string(p.first) + ".pic")).string());
    return list;
  }
  std::vector<std::string> listing() const { return testing_support::file_names(dir_); }
  std::filesystem::path dir_;
};

TEST_F(PicTool, ABadSourceFailsTheBuildWithItsPosition) {
  Fixture f = drawn();
  f.glyphs[2] = "ok €";
  write_sources(f.text());
  std::string errors;
  EXPECT_NE(run(errors), 0);
  EXPECT_NE(errors.find((dir_ / "plain_art_3.pic").string() + ":8:4: U+20AC"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.cpp"));
}

TEST_F(PicTool, AMissingSourceFailsTheBuild) {
  write_sources(drawn().text());
  // Removed only after all were written, and run() still names it on the command line.
  std::filesystem::remove(dir_ / "menu.pic");
  std::string errors;
  EXPECT_NE(run(errors), 0);
  EXPECT_NE(errors.find((dir_ / "menu.pic").string() + ": cannot read"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.cpp"));
}

TEST_F(PicTool, GoodSourcesBecomeTheGeneratedBlocks) {
  write_sources(drawn().text());
  std::string errors;
  ASSERT_EQ(run(errors), 0) << errors;
  const std::string out = testing_support::read_file(dir_ / "out.cpp");
  EXPECT_NE(out.find("constexpr PictureBlocks picture_blocks = {"), std::string::npos);
  EXPECT_NE(out.find("const TextCell* const menu_picture = picture_blocks.menu;"), std::string::npos);
  // The fixture's first cell, 'G' in 07, opens the plain_art_3 block; its third row starts with
  // the shade in yellow.
  const auto block = out.find("// plain_art_3");
  // Needed for the checks below: with no heading found, both searches would start past the end,
  // return npos and compare equal.
  ASSERT_NE(block, std::string::npos);
  // The first "0x" after the heading must be this very cell, which proves its place and not just
  // its presence.
  EXPECT_EQ(out.find("0x0747,", block), out.find("0x", block));
  // From the first cell, the first newline ends row 0 and the second ends row 1, so the next "0x"
  // opens row 2. This counts on each picture row being one line of the output.
  const auto third_row = out.find("\n", out.find("\n", out.find("0x0747,", block)) + 1);
  EXPECT_EQ(out.find("0x0EB0,", third_row), out.find("0x", third_row));
}

// A file that cannot be read or written: one line naming it and the cause, status 1, and
// nothing left behind.
TEST_F(PicTool, FilesThatCannotBeReadOrWrittenAreOneLineAndLeaveNothing) {
  write_sources(drawn().text());
  std::filesystem::create_directory(dir_ / "out_dir");
  std::filesystem::create_directory(dir_ / "dir.pic");
  const std::string d = dir_.string();
  // The sources are good in these cases, so the output path is all that can fail.
  auto build = [&](const std::string& out) {
    std::vector<std::string> args = {"-o", out};
    for (const auto& s : sources()) args.push_back(s);
    return args;
  };
  const struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
    std::string line;
  } cases[] = {
      {"-o onto a directory", build(d + "/out_dir"), "/dev/null",
       "velq-pic: cannot write '" + d + "/out_dir': Is a directory"},
      {"-o into no directory", build(d + "/none/out.cpp"), "/dev/null",
       "velq-pic: cannot write '" + d + "/none/out.cpp': No such file or directory"},
      {"-o under a file", build(d + "/menu.pic/out.cpp"), "/dev/null",
       "velq-pic: cannot write '" + d + "/menu.pic/out.cpp': Not a directory"},
      {"--canonical of a directory",
       {"--canonical", d + "/dir.pic"},
       "/dev/null",
       d + "/dir.pic: cannot read: Is a directory"},
      {"--canonical onto a full disk",
       {"--canonical", d + "/plain_art_3.pic"},
       "/dev/full",
       "velq-pic: cannot write the canonical source of " + d +
           "/plain_art_3.pic to standard output: No space left on device"},
  };
  // Taken after the two directories are made, so that they count as present from the start.
  const auto before = listing();
  for (const auto& c : cases) {
    const auto r = run_tool(c.args, c.out);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.line + "\n") << c.what;
    EXPECT_EQ(listing(), before) << c.what << ": nothing left behind";
  }
}

TEST_F(PicTool, ADirectoryNamedAsAPictureSourceCannotBeRead) {
  write_sources(drawn().text());
  std::filesystem::remove(dir_ / "menu.pic");
  std::filesystem::create_directory(dir_ / "menu.pic");
  std::string errors;
  // The exact status and text show that the other twelve sources add no messages of their own.
  EXPECT_EQ(run(errors), 1);
  EXPECT_EQ(errors, (dir_ / "menu.pic").string() + ": cannot read: Is a directory\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.cpp"));
}

TEST_F(PicTool, CanonicalModeWritesTheSourceBack) {
  Fixture f = drawn();
  // These spaces lie past the nine keys of row 0, over zero cells, so the canonical form drops
  // them and the output equals the unedited source.
  f.glyphs[0] += "   ";
  write("plain_art_3.pic", f.text());
  const auto r = testing_support::run({VELQ_PIC_TOOL, "--canonical", (dir_ / "plain_art_3.pic").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, drawn().text());
}

}  // namespace
