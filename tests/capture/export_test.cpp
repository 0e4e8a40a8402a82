// velquorinth --export DIR: the menu and the twelve pictures as binary text with SAUCE, XBin
// and whole PNGs, read back by small readers here and by Debian's ansilove, and compared with
// the program's own pictures and with what the simulator shows.
#include "capture/export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "content/picture_spans.h"
#include "render/font.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/forked_child.h"
#include "tests/support/path_lookup.h"
#include "tests/support/png_file.h"
#include "tests/support/run.h"
#include "tests/support/sim_run.h"

namespace fs = std::filesystem;
using testing_support::ChildLimits;
using testing_support::in_child;
using testing_support::PngFile;
using testing_support::read_file;
using testing_support::read_png;
using testing_support::run;
using testing_support::run_sim_args;
using testing_support::RunResult;
using testing_support::temp_dir;
using testing_support::write_file;

namespace {

// A SAUCE record read back: the last 128 bytes, after an end-of-file character.
struct SauceFields {
  // The fields start empty or zero, so a file without a record reads back with a blank id and
  // fails the SAUCE00 check.
  std::string id, title, author, group, date, tinfos;
  unsigned file_size = 0, data_type = 0, file_type = 0, tinfo1 = 0, comments = 0, flags = 0;
};

// For a string of nothing but padding, find_last_not_of returns npos; adding 1 wraps it to 0 and
// the result is empty. An artist without a group therefore reads back as "".
std::string trimmed(const std::string& s, char pad) { return s.substr(0, s.find_last_not_of(pad) + 1); }

// Takes the record from the end of the file, whatever precedes it. A file shorter than 129 bytes,
// or without the end-of-file byte just before the record, gives the blank fields.
SauceFields read_sauce(const std::string& file) {
  SauceFields f;
  if (file.size() < 129 || file[file.size() - 129] != '\x1A') return f;
  const std::string r = file.substr(file.size() - 128);
  // Little-endian number of n bytes, built from the highest byte down: 50 00 (hex) gives 0x0050 =
  // 80. The unsigned char cast keeps bytes from 0x80 up from being sign-extended over the higher
  // bits.
  auto le = [&](std::size_t at, int n) {
    unsigned v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(r[at + i]);
    return v;
  };
  // The seven bytes take in the two version digits behind the five letters, which is why the tests
  // expect SAUCE00.
  f.id = r.substr(0, 7);
  f.title = trimmed(r.substr(7, 35), ' ');
  f.author = trimmed(r.substr(42, 20), ' ');
  f.group = trimmed(r.substr(62, 20), ' ');
  f.date = r.substr(82, 8);
  f.file_size = le(90, 4);
  f.data_type = le(94, 1);
  f.file_type = le(95, 1);
  f.tinfo1 = le(96, 2);
  f.comments = le(104, 1);
  f.flags = le(105, 1);
  // Going through c_str() ends the text at its first NUL, so a zero-padded 22-byte field compares
  // equal to the seven characters of "IBM VGA".
  f.tinfos = r.substr(106, 22).c_str();
  return f;
}

// Reads `count` cells from byte offset `at`, character first and attribute second, as in text
// memory: bytes 41 07 (hex) become 0x0741. The indexing is unchecked, so callers assert the file's
// size first.
std::vector<std::uint16_t> cells_of(const std::string& bytes, std::size_t at, std::size_t count) {
  std::vector<std::uint16_t> cells(count);
  for (std::size_t i = 0; i < count; ++i)
    cells[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at + 2 * i]) |
                                          static_cast<unsigned char>(bytes[at + 2 * i + 1]) << 8);
  return cells;
}

// Who made what, as content/bible.md tells it.
const std::map<std::string, std::pair<std::string, std::string>> AUTHORS = {
    {"Menu", {"Zeilenbruch", "Kachelwerk"}},
    {"Editorial", {"Tintenfisch", "Kachelwerk"}},
    {"Results", {"Zeilenbruch", "Kachelwerk"}},
    {"Hall of Fame", {"Zeilenbruch", "Kachelwerk"}},
    {"Tutorial", {"Halbblock", ""}},
    {"Dampflok", {"Kohlenklau", ""}},
    {"Eule", {"Nachtmahr", ""}},
    {"Ritter", {"Eisenfaust", ""}},
    {"Katze", {"Fellnase", ""}},
    {"Clown", {"Pixelpeter", ""}},
    {"Nordlicht", {"Polarfuchs", ""}},
    {"Hafenstadt", {"Nebelhorn", ""}},
    {"Lotos", {"Seerose", ""}},
};

// The VGA's sixteen start-up colours in 6-bit levels.
constexpr unsigned char VGA_PALETTE[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                              {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                              {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                              {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// The tests of this suite share one exported folder, so they must only read from it; what they
// generate themselves goes into a temp_dir of their own. Setup keeps the result without judging
// it, and the first test checks the exit status and the error output.
class Export : public testing::Test {
 protected:
  // One export for the suite, by the command a user types.
  static void SetUpTestSuite() {
    folder_ = temp_dir();
    ran_ = run({VELQ_PATH, "--export", folder_});
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }
  static inline std::string folder_;
  static inline RunResult ran_;
  // Read access for the tests: the pointer leads to the static path but does not let them change
  // it.
  const std::string* const dir_ = &folder_;
};

}  // namespace

TEST_F(Export, WritesEveryPictureInFiveFormatsNamedByItsLabel) {
  EXPECT_EQ(ran_.status, 0) << ran_.err;
  EXPECT_EQ(ran_.err, "");
  std::vector<std::string> expected;
  for (const auto& p : content::named_pictures())
    for (const char* ext : {".bin", ".xb", ".png", ".ans", ".utf8.ans"})
      expected.push_back(std::string(p.info->label) + ext);
  // The expected names are built picture by picture, so they need sorting before the whole lists
  // can be compared. Comparing whole lists also catches a surplus file, not just a missing one.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing_support::file_names(*dir_), expected);
  // Thirteen pictures in five formats make 65 lines.
  EXPECT_EQ(std::count(ran_.out.begin(), ran_.out.end(), '\n'), 65) << "one line a file";
  EXPECT_NE(ran_.out.find(*dir_ + "/Dampflok.png\n"), std::string::npos) << ran_.out;
}

TEST_F(Export, BinaryTextHoldsTheShownRowsAndItsSauce) {
  for (const auto& p : content::named_pictures()) {
    const std::string label(p.info->label);
    const std::string bin = read_file(*dir_ + "/" + label + ".bin");
    const std::size_t cells = static_cast<std::size_t>(p.info->shown_rows) * 80;
    // Two bytes a cell plus 1 + 128 bytes at the end: a picture of 25 rows gives 25 * 160 + 129 =
    // 4129. This must be an ASSERT, since cells_of below would otherwise read past the end of a
    // short file.
    ASSERT_EQ(bin.size(), cells * 2 + 129) << label << ": the rows shown, an EOF and the record";
    EXPECT_EQ(cells_of(bin, 0, cells), std::vector<std::uint16_t>(p.cells.begin(), p.cells.begin() + cells))
        << label;
    const SauceFields s = read_sauce(bin);
    EXPECT_EQ(s.id, "SAUCE00") << label;
    EXPECT_EQ(s.title, label);
    // at() throws for a label that AUTHORS lacks, so a new picture fails here until its credits
    // are entered in the table.
    EXPECT_EQ(s.author, AUTHORS.at(label).first) << label;
    EXPECT_EQ(s.group, AUTHORS.at(label).second) << label;
    EXPECT_EQ(s.date, "19970329") << label << ": the show at Funkenflug 97";
    // The size in the record counts the cell data alone, without the end-of-file byte and the
    // record itself.
    EXPECT_EQ(s.file_size, cells * 2) << label;
    EXPECT_EQ(s.data_type, 5u) << label << ": BinaryText";
    // BinaryText has no width field of its own; the file type carries half the column count, 80 /
    // 2 = 40.
    EXPECT_EQ(s.file_type, 40u) << label << ": 80 columns";
    EXPECT_EQ(s.comments, 0u);
    // 0x0C is binary 00001100. Bit 0 is clear for blink, bits 1-2 hold 2 for the 9-pixel spacing,
    // and bits 3-4 hold 1 for the legacy aspect.
    EXPECT_EQ(s.flags, 0x0Cu) << label << ": blink (not iCE), 9-pixel spacing, legacy aspect";
    EXPECT_EQ(s.tinfos, "IBM VGA") << label;
  }
  // Entry 9 stores 28 rows and shows 23.
  EXPECT_EQ(read_file(*dir_ + "/Nordlicht.bin").size(), 23u * 160 + 129);
}

TEST_F(Export, XBinHoldsTheFontThePaletteAndTheShownRows) {
  for (const auto& p : content::named_pictures()) {
    const std::string label(p.info->label);
    const std::string xb = read_file(*dir_ + "/" + label + ".xb");
    const std::size_t cells = static_cast<std::size_t>(p.info->shown_rows) * 80;
    // Header 11, palette 16 * 3 = 48, font 256 * 16 = 4096, then the cells and the SAUCE trailer.
    // The fixed offsets used below rest on this layout: the palette starts at 11, the font at 59
    // and the cells at 4155.
    ASSERT_EQ(xb.size(), 11 + 48 + 4096 + cells * 2 + 129) << label;
    EXPECT_EQ(xb.substr(0, 5), "XBIN\x1A");
    EXPECT_EQ(static_cast<unsigned char>(xb[5]) | static_cast<unsigned char>(xb[6]) << 8, 80);
    EXPECT_EQ(static_cast<unsigned char>(xb[7]) | static_cast<unsigned char>(xb[8]) << 8, p.info->shown_rows)
        << label;
    EXPECT_EQ(xb[9], 16) << "lines a glyph";
    EXPECT_EQ(xb[10], 0x03) << "a palette and a font; blink, 256 characters, uncompressed";
    // The palette is stored as 6-bit levels, not widened to 8 bits. Levels end at 63, so comparing
    // plain char needs no cast here, unlike the font bytes below.
    for (int c = 0; c < 16; ++c)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(xb[11 + 3 * c + k], VGA_PALETTE[c][k]) << label << " colour " << c;
    for (int g = 0; g < 256; ++g)
      for (int l = 0; l < 16; ++l)
        ASSERT_EQ(static_cast<unsigned char>(xb[59 + 16 * g + l]), render::font_glyphs[g][l])
            << "glyph " << g;
    EXPECT_EQ(cells_of(xb, 11 + 48 + 4096, cells),
              std::vector<std::uint16_t>(p.cells.begin(), p.cells.begin() + cells))
        << label;
    const SauceFields s = read_sauce(xb);
    EXPECT_EQ(s.data_type, 6u) << label << ": XBin";
    EXPECT_EQ(s.title, label);
    // Here the data includes the header, palette and font, so just the 129 trailing bytes are
    // taken off.
    EXPECT_EQ(s.file_size, xb.size() - 129);
  }
}

TEST_F(Export, WholePicturesAreTheViewersPicturesAtFullHeight) {
  for (const auto& p : content::named_pictures()) {
    const PngFile png = read_png(*dir_ + "/" + std::string(p.info->label) + ".png");
    EXPECT_EQ(png.width, 720);
    EXPECT_EQ(png.height, p.info->shown_rows * 16) << p.info->label;
    // Dots per unit across and down, with unit 0 giving a ratio alone: 720 / 27 to 400 / 20 is
    // 4:3, the shape of a screenful on the display.
    EXPECT_EQ(png.phys, "27:20 0");
  }
  EXPECT_EQ(read_png(*dir_ + "/Tutorial.png").height, 2080);
  // Dampflok (entry 4) as the viewer shows it: four entries down from Editorial, Enter.
  const std::string work = temp_dir();
  // Each key is released before the next press, and the last release comes at 51, which leaves the
  // viewer time to show the picture before it is captured at 100.
  write_file(work + "/keys",
             "10 press down\n11 release down\n20 press down\n21 release down\n"
             "30 press down\n31 release down\n40 press down\n41 release down\n"
             "50 press enter\n51 release enter\n");
  const auto r =
      run_sim_args({"--keys", work + "/keys", "--frames", "100", "--png", "100:" + work + "/shown.png"});
  // A run that ends as intended gives 124 here, not 0.
  EXPECT_EQ(r.status, 124) << r.err;
  const PngFile shown = read_png(work + "/shown.png");
  const PngFile whole = read_png(*dir_ + "/Dampflok.png");
  // std::equal below takes its length from the export alone, 23 * 16 lines of 720 pixels, and
  // reads as many from the 400-line screenshot. A taller export would run past the screenshot's
  // end, so a wrong height stops the test first.
  ASSERT_EQ(whole.height, 23 * 16);
  EXPECT_TRUE(std::equal(whole.pixels.begin(), whole.pixels.end(), shown.pixels.begin()))
      << "the export is the top 23 rows of the screen the viewer shows";
  fs::remove_all(work);
}

// Debian's ansilove renders the binary text at 80 columns and 9-pixel letters: every cell in
// its colours, and spaces, shades and blocks (which its own font draws as ours does) pixel for
// pixel; the XBin with our font and palette exactly as we draw it, at 8 pixels a letter.
TEST_F(Export, AnsiloveShowsWhatTheProgramShows) {
  // A missing tool is a skip on a developer's machine but a failure where CI is set, so that the
  // comparison cannot silently drop out there.
  if (!testing_support::have_tool("ansilove")) {
    if (std::getenv("CI") != nullptr) FAIL() << "ansilove is missing (tools/debian-packages-test.txt has it)";
    GTEST_SKIP() << "ansilove is not installed";
  }
  // Palette colour as a 0xFFRRGGBB pixel, worked out here rather than taken from the renderer, so
  // that the check stays independent. Level 42 widens to 168 | 2 = 170, and 63 to 252 | 3 = 255.
  auto colour = [](int c) {
    auto wide = [](unsigned v) { return (v << 2) | (v >> 4); };
    return 0xFF000000u | wide(VGA_PALETTE[c][0]) << 16 | wide(VGA_PALETTE[c][1]) << 8 |
           wide(VGA_PALETTE[c][2]);
  };
  const std::string work = temp_dir();
  for (const auto& p : content::named_pictures()) {
    const std::string label(p.info->label);
    const std::string stem = *dir_ + "/" + label;
    const PngFile ours = read_png(stem + ".png");

    ASSERT_EQ(run({"ansilove", "-q", "-c", "80", "-b", "9", "-o", work + "/bin.png", stem + ".bin"}).status,
              0);
    const PngFile bin = read_png(work + "/bin.png");
    EXPECT_EQ(bin.width, 720) << label;
    ASSERT_EQ(bin.height, p.info->shown_rows * 16) << label;
    // Every pixel in one of its cell's two colours; the cells of spaces, shades and blocks,
    // which ansilove's font draws as ours does, pixel for pixel.
    int wrong = 0, differ = 0, blocks = 0;
    for (int y = 0; y < bin.height; ++y)
      for (int x = 0; x < 720; ++x) {
        // Pixel to cell: at x = 100, y = 40 the row is 40 / 16 = 2 and the column 100 / 9 = 11, so
        // the cell is 2 * 80 + 11 = 171.
        const std::uint16_t cell = p.cells[static_cast<std::size_t>(y / 16) * 80 + x / 9];
        const unsigned attr = cell >> 8, code = cell & 0xFF;
        const std::size_t i = static_cast<std::size_t>(y) * 720 + x;
        // The background keeps three bits because attribute bit 7 means blink here: 0x9E is colour
        // 14 on colour 1, not on colour 9.
        wrong += bin.pixels[i] != colour(attr & 15) && bin.pixels[i] != colour(attr >> 4 & 7);
        // The blank codes 0, 0x20 and 0xFF, the shades 0xB0 to 0xB2, and the full and half blocks
        // 0xDB to 0xDF.
        const bool block = code == 0 || code == 0x20 || code == 0xFF || (code >= 0xB0 && code <= 0xB2) ||
                           (code >= 0xDB && code <= 0xDF);
        // Counts pixels, not cells. The check that this is above zero keeps `differ == 0` from
        // passing merely because a picture had nothing to compare.
        blocks += block;
        differ += block && bin.pixels[i] != ours.pixels[i];
      }
    EXPECT_EQ(wrong, 0) << label << ": pixels in neither of their cell's colours";
    EXPECT_EQ(differ, 0) << label << ": pixels of spaces, shades and blocks drawn otherwise";
    EXPECT_GT(blocks, 0) << label;

    // No column or spacing options this time: the width comes from the XBin header, and 80 letters
    // of 8 pixels make the 640 expected below.
    ASSERT_EQ(run({"ansilove", "-q", "-o", work + "/xb.png", stem + ".xb"}).status, 0);
    const PngFile xb = read_png(work + "/xb.png");
    ASSERT_EQ(xb.width, 640) << label;
    ASSERT_EQ(xb.height, ours.height) << label;
    bool same = true;
    // Our cells are nine pixels wide and these are eight, so the ninth column of ours is skipped:
    // x = 17 is pixel 1 of cell 2 and maps to 2 * 9 + 1 = 19. The loops stop at the first
    // mismatch.
    for (int y = 0; y < xb.height && same; ++y)
      for (int x = 0; x < 640 && same; ++x)
        same = xb.pixels[y * 640 + x] == ours.pixels[y * 720 + x / 8 * 9 + x % 8];
    EXPECT_TRUE(same) << label << ": the XBin's font and palette are the renderer's";

    const RunResult sauce = run({"ansilove", "-s", stem + ".bin"});
    EXPECT_NE(sauce.out.find("Title: " + label), std::string::npos) << sauce.out;
    EXPECT_NE(sauce.out.find("Author: " + AUTHORS.at(label).first), std::string::npos) << sauce.out;
    EXPECT_NE(sauce.out.find("Date: 19970329"), std::string::npos) << sauce.out;
    EXPECT_NE(sauce.out.find("Datatype: 5"), std::string::npos) << sauce.out;
    EXPECT_NE(sauce.out.find("Filetype: 40"), std::string::npos) << sauce.out;
    EXPECT_NE(sauce.out.find("Flags: 0b00001100"), std::string::npos) << sauce.out;
    EXPECT_NE(sauce.out.find("Tinfos: IBM VGA"), std::string::npos) << sauce.out;
  }
  fs::remove_all(work);
}

TEST(ExportFolder, AMissingFolderIsMadeWhereItsParentIs) {
  const std::string dir = temp_dir();
  const RunResult r = run({VELQ_PATH, "--export", dir + "/pack"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(dir + "/pack"));
  EXPECT_EQ(testing_support::file_names(dir + "/pack").size(), 65u);
  // The parent holds nothing but the new folder, so a leftover of the export next to it would show
  // up here.
  EXPECT_EQ(testing_support::file_names(dir), std::vector<std::string>{"pack"}) << "nothing beside it";
  const RunResult again = run({VELQ_PATH, "--export", dir + "/pack"});
  EXPECT_EQ(again.status, 0) << "an existing folder is written into: " << again.err;
  EXPECT_FALSE(fs::exists(dir + "/missing")) << "no parents are made";
  fs::remove_all(dir);
}

TEST(ExportFailures, OneLineAFailureStatusAndNoHalfFile) {
  const std::string dir = temp_dir();
  write_file(dir + "/a file", "x");
  const std::string locked = dir + "/locked";
  fs::create_directory(locked);
  // Nobody gets write permission, while others may still list and enter the folder. The failure is
  // then about creating the file, not about reaching the folder.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  struct Case {
    std::string what, folder, message;
  };
  const Case cases[] = {
      {"missing parent", dir + "/missing/pack",
       "velquorinth: cannot export to '" + dir + "/missing/pack': No such file or directory\n"},
      {"not a folder", dir + "/a file",
       "velquorinth: cannot export to '" + dir + "/a file': Not a directory\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run({VELQ_PATH, "--export", c.folder});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    EXPECT_EQ(r.out, "");
  }
  // A command line that cannot be understood ends with 2, apart from the 1 of an export that
  // failed.
  const RunResult usage = run({VELQ_PATH, "--export"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "velquorinth: --export needs a folder\n");
  const RunResult help = run({VELQ_PATH, "--help"});
  EXPECT_NE(help.out.find("velquorinth --export DIR\n"), std::string::npos) << help.out;

  // No permission, and a disk that fills up after the menu's binary text and XBin.
  const std::string message = temp_dir() + "/message";
  // `left` names the files that must remain in the folder after the failure.
  struct Limited {
    std::string what, folder;
    ChildLimits limits;
    std::string error;
    std::vector<std::string> left;
  };
  // Root ignores file modes, hence the child running as nobody. The 9000 bytes are a limit per
  // file: Menu.bin has 4129 and Menu.xb 11 + 48 + 4096 + 4000 + 129 = 8284, so both fit, and the
  // PNG is the first to exceed it.
  const Limited limited[] = {
      {"no permission",
       locked,
       {.as_nobody = true},
       "cannot write '" + locked + "/Menu.bin': Permission denied",
       {}},
      {"the disk fills up",
       dir + "/full",
       {.max_file_bytes = 9000},
       "cannot write '" + dir + "/full/Menu.png': File too large",
       {"Menu.bin", "Menu.xb"}},
  };
  fs::create_directory(dir + "/full");
  for (const Limited& c : limited) {
    // Emptied before each case so that an earlier error cannot satisfy the comparison, and opened
    // to others because the child running as nobody has to write into it.
    write_file(message, "");
    fs::permissions(message, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                                 fs::perms::others_write);
    // The limits must not bind the test process, so the export runs in a child. What the child
    // changes in memory is lost to the parent; the outcome therefore returns as the exit status
    // and the error text through a file. Calling export_pack directly also means the text lacks
    // the "velquorinth: " prefix.
    const int status = in_child(c.limits, [&] {
      const auto r = capture::export_pack(c.folder);
      std::FILE* f = std::fopen(message.c_str(), "w");
      if (f != nullptr) {
        std::fputs(r.error.c_str(), f);
        std::fclose(f);
      }
      return r.ok ? 0 : 1;
    });
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_EQ(read_file(message), c.error) << c.what;
    EXPECT_EQ(testing_support::file_names(c.folder), c.left) << c.what << ": complete files only";
  }
  // The file finished before the failure is whole: 25 rows of 160 bytes and the trailer.
  EXPECT_EQ(read_file(dir + "/full/Menu.bin").size(), 25u * 160 + 129);
  fs::permissions(locked, fs::perms::owner_all);
  fs::remove_all(dir);
  fs::remove_all(fs::path(message).parent_path());
}

// What others planted in the folder: a link is replaced itself and never followed, so nothing
// outside the folder changes; a FIFO is replaced, not written (which would wait for a reader).
TEST(ExportFolder, PlantedLinksAndFifosAreReplacedNeverFollowed) {
  const std::string dir = temp_dir();
  fs::create_directories(dir + "/shared");
  write_file(dir + "/victim", "the victim's file");
  // The relative target is resolved from the folder that holds the link, so it means the victim
  // beside `shared`. The next link reaches the same file by its absolute path.
  fs::create_symlink("../victim", dir + "/shared/Menu.bin");
  fs::create_symlink(dir + "/victim", dir + "/shared/Menu.png");
  // A dangling link: writing through it would create `nowhere` outside the folder, which is
  // checked below.
  fs::create_symlink("../nowhere", dir + "/shared/Menu.xb");
  ASSERT_EQ(::mkfifo((dir + "/shared/Editorial.bin").c_str(), 0600), 0);
  const RunResult r = run({VELQ_PATH, "--export", dir + "/shared"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir + "/victim"), "the victim's file");
  EXPECT_FALSE(fs::exists(dir + "/nowhere"));
  for (const char* name : {"Menu.bin", "Menu.png", "Menu.xb", "Editorial.bin"}) {
    // symlink_status looks at the entry itself. Plain status would follow a surviving link to the
    // victim, a regular file, and the check would pass wrongly.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/shared/" + name))) << name;
    // More than the length of a SAUCE record, and far above the victim's 17 bytes.
    EXPECT_GT(fs::file_size(dir + "/shared/" + name), 128u) << name;
  }
  fs::remove_all(dir);
}

// Error lines quote the folder's name: control bytes escaped, a long name cut. (A missing
// folder whose parent is there is made, so the first case's parent is missing too.)
TEST(ExportFolder, ErrorLinesQuoteTheFolder) {
  const std::string dir = temp_dir();
  // One path component of 3000 characters exceeds the file system's limit for a name. The message
  // keeps the first 80 characters of the whole path, the temporary folder included, and adds three
  // dots.
  const std::string long_name = dir + "/" + std::string(3000, 'x');
  // The first name holds a terminal sequence that sets the window title; printed raw, it would act
  // on the user's terminal. The expected text has doubled backslashes because the escapes must
  // appear as visible characters.
  struct Case {
    std::string folder, message;
  } cases[] = {
      {dir + "/\x1b]0;owned\x07/out",
       "velquorinth: cannot export to '" + dir + "/\\x1b]0;owned\\x07/out': No such file or directory\n"},
      {long_name, "velquorinth: cannot export to '" + long_name.substr(0, 80) + "...': File name too long\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run({VELQ_PATH, "--export", c.folder});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
  }
  fs::remove_all(dir);
}

// SIGINT or SIGTERM at any moment of an export: no hidden temporary file stays, and the
// process ends as the signal would. The signals fall over the whole length of an export.
TEST(ExportFolder, ASignalDuringAnExportLeavesNoTemporaryFile) {
  const std::string dir = temp_dir();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run({VELQ_PATH, "--export", dir}).status, 0);
  // Timed on this machine just before, so the delays below fit its speed.
  const auto length = std::chrono::steady_clock::now() - start;
  int interrupted = 0;
  constexpr int RUNS = 40;
  for (int i = 0; i < RUNS; ++i) {
    // Starting from an empty folder, whatever is found after the run was left by that run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const int sig = i % 2 ? SIGTERM : SIGINT;
    auto options = testing_support::captured();
    options.out = testing_support::Stream::null();
    testing_support::ChildProcess exporter({VELQ_PATH, "--export", dir}, options);
    ASSERT_TRUE(exporter.started());
    // Run i waits i/40 of the measured time: none for run 0, half for run 20. Multiplying before
    // dividing keeps the integer duration from being rounded too early.
    std::this_thread::sleep_for(length * i / RUNS);
    exporter.signal(sig);
    const auto status = exporter.wait_for(std::chrono::seconds(20));
    // An empty result means the process did not end within the 20 seconds, so this has to come
    // before the status is dereferenced.
    ASSERT_TRUE(status);
    // 128 + sig is 130 for SIGINT and 143 for SIGTERM. An export that finished before the signal
    // arrived must have ended with 0; another status fails the run.
    if (*status == 128 + sig)
      ++interrupted;
    else
      EXPECT_EQ(*status, 0) << "run " << i;
    for (const auto& name : testing_support::file_names(dir))
      EXPECT_NE(name.front(), '.') << "run " << i << ": " << name;
  }
  // At least 11 of the 40 runs must have been cut short. If nearly every export finished first,
  // the missing temporary files would prove nothing.
  EXPECT_GT(interrupted, RUNS / 4) << "the signals fell during the exports";
  fs::remove_all(dir);
}
