// The screen encoder, through a real terminal emulator: glyphs at their cells, colours from the
// live DAC and palette, only changes sent, centring, the too-small message, blink.
#include "host/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/palette256.h"
#include "host/terminal/size_message.h"
#include "tests/host/terminal/vterm_screen.h"

namespace {

using host::terminal::ColourMode;
using host::terminal::ScreenEncoder;
using velq_test::VtermScreen;

void put(pc::VgaState& vga, int row, int col, std::uint8_t code, std::uint8_t attr) {
  vga.text[static_cast<std::size_t>(row * 80 + col)] = static_cast<std::uint16_t>(attr << 8 | code);
}

struct Fixture : testing::Test {
  Fixture() { vga.reset_mode3(); }
  // Encodes frame `number` into the emulator; returns what was sent.
  std::string show(ScreenEncoder& e, VtermScreen& term, std::uint64_t number = 1) {
    std::string out;
    e.encode(pc::Frame{number, &vga}, out);
    term.feed(out);
    return out;
  }
  pc::VgaState vga;
};

using ScreenEncoderTest = Fixture;

TEST_F(ScreenEncoderTest, EveryCodeShowsItsGlyphNeverAControlByte) {
  struct GlyphCase {
    int row, col;
    std::uint8_t code;
    char32_t glyph;
  };
  const GlyphCase cases[] = {
      {0, 0, 0x00, U' '},   {0, 1, 0x01, U'☺'},   {0, 2, 0x02, U'☻'},   {0, 3, 0x03, U'♥'},
      {0, 4, 0x0A, U'◙'},   {0, 5, 0x1B, U'←'},   {0, 6, 0x7F, U'⌂'},   {3, 10, 0x84, U'ä'},
      {3, 11, 0x94, U'ö'},  {3, 12, 0x81, U'ü'},  {3, 13, 0xE1, U'ß'},  {24, 79, 0xB0, U'░'},
      {24, 0, 0xB1, U'▒'},  {12, 40, 0xB2, U'▓'}, {12, 41, 0xDB, U'█'}, {12, 42, 0xC9, U'╔'},
      {12, 43, 0xCD, U'═'}, {12, 44, 0x41, U'A'}, {20, 5, 0x9B, U'¢'},  {20, 6, 0xFE, U'■'},
  };
  for (const auto& c : cases) put(vga, c.row, c.col, c.code, 0x07);
  ScreenEncoder e(ColourMode::TrueColour);
  e.resize(80, 25);
  VtermScreen term(25, 80);
  const std::string out = show(e, term);
  for (const auto& c : cases) {
    EXPECT_EQ(term.cell(c.row, c.col).glyph, c.glyph)
        << "code " << int(c.code) << " at " << c.row << "," << c.col;
  }
  for (const char ch : out) {
    const auto b = static_cast<unsigned char>(ch);
    EXPECT_TRUE(b >= 0x20 || b == 0x1B) << "raw control byte " << int(b);
  }
  EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u) << "wrapped in synchronized output";
  EXPECT_TRUE(out.ends_with("\x1b[?2026l"));
}

TEST_F(ScreenEncoderTest, ColoursComeFromTheLiveDacThroughThePalette) {
  put(vga, 5, 5, 'X', 0x1E);  // yellow on blue
  put(vga, 5, 6, 'Y', 0x50);  // black on colour 5
  put(vga, 5, 7, 'Z', 0x05);  // colour 5 on black
  ScreenEncoder e(ColourMode::TrueColour);
  e.resize(80, 25);
  VtermScreen term(25, 80);
  show(e, term);
  EXPECT_EQ(term.cell(5, 5).fg, 0xFFFF55u);
  EXPECT_EQ(term.cell(5, 5).bg, 0x0000AAu);
  EXPECT_EQ(term.cell(5, 6).bg, 0xAA00AAu) << "colour 5 is magenta by default";
  EXPECT_EQ(term.cell(5, 7).fg, 0xAA00AAu);

  // DAC entry 5 recoloured, as the highlight pulse does: every cell of colour 5 follows.
  vga.dac[5] = {63, 0, 0};
  show(e, term, 2);
  EXPECT_EQ(term.cell(5, 6).bg, 0xFF0000u);
  EXPECT_EQ(term.cell(5, 7).fg, 0xFF0000u);
  EXPECT_EQ(term.cell(5, 5).fg, 0xFFFF55u);

  // A palette register pointing colour 1 at another DAC entry.
  vga.attr[1] = 0x3F;
  show(e, term, 3);
  EXPECT_EQ(term.cell(5, 5).bg, 0xFFFFFFu);
}

TEST_F(ScreenEncoderTest, Without24BitColourTheNearestOf256Colours) {
  put(vga, 0, 0, 'X', 0x1E);
  vga.dac[5] = {32, 0, 0};  // a dark red of the pulse
  put(vga, 0, 1, 'Y', 0x50);
  ScreenEncoder e(ColourMode::Palette256);
  e.resize(80, 25);
  VtermScreen term(25, 80);
  const std::string out = show(e, term);
  EXPECT_EQ(out.find("38;2;"), std::string::npos);
  // Yellow (255,255,85) is cube entry 227 (255,255,95), blue (0,0,170) entry 19 (0,0,175),
  // dark red (130,0,0) entry 88 (135,0,0).
  EXPECT_NE(out.find("\x1b[38;5;227;48;5;19mX"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[38;5;16;48;5;88mY"), std::string::npos) << out;
  EXPECT_EQ(term.cell(0, 1).glyph, U'Y');
  // The match follows the DAC, frame after frame, as the highlight pulses.
  struct Step {
    std::uint8_t red;  // DAC level of colour 5
    int index;         // the 256-colour entry sent: red 255, 215, 135, 95, 0
  };
  std::uint64_t frame = 2;
  for (const Step st : {Step{63, 196}, Step{50, 160}, Step{32, 88}, Step{20, 52}, Step{0, 16}}) {
    vga.dac[5] = {st.red, 0, 0};
    const std::string step = show(e, term, frame++);
    EXPECT_NE(step.find("48;5;" + std::to_string(st.index) + "m"), std::string::npos)
        << "level " << int(st.red) << ": " << step;
  }
  EXPECT_EQ(host::terminal::colour_of_256(88), 0x870000u);
  EXPECT_EQ(host::terminal::colour_of_256(244), 0x808080u);
  EXPECT_EQ(host::terminal::nearest_256(0x818181), 244);
  EXPECT_EQ(host::terminal::colour_mode_from("truecolor"), ColourMode::TrueColour);
  EXPECT_EQ(host::terminal::colour_mode_from("24bit"), ColourMode::TrueColour);
  EXPECT_EQ(host::terminal::colour_mode_from("yes"), ColourMode::Palette256);
  EXPECT_EQ(host::terminal::colour_mode_from(nullptr), ColourMode::Palette256);
}

TEST_F(ScreenEncoderTest, OnlyChangedCellsAreSent) {
  for (int i = 0; i < 2000; ++i) put(vga, i / 80, i % 80, static_cast<std::uint8_t>('A' + i % 26), 0x17);
  ScreenEncoder e(ColourMode::TrueColour);
  e.resize(80, 25);
  VtermScreen term(25, 80);
  const std::string first = show(e, term);
  EXPECT_GT(first.size(), 2000u);

  std::string again;
  EXPECT_FALSE(e.encode(pc::Frame{2, &vga}, again));
  EXPECT_TRUE(again.empty()) << "an unchanged frame sends nothing";

  // A DAC entry no cell uses changes nothing on the screen: nothing sent either.
  vga.dac[200] = {1, 2, 3};
  EXPECT_FALSE(e.encode(pc::Frame{3, &vga}, again));
  EXPECT_TRUE(again.empty());

  put(vga, 10, 20, 0xB0, 0x4E);
  put(vga, 10, 21, 0xB1, 0x4E);
  const std::string diff = show(e, term, 4);
  EXPECT_LT(diff.size(), 80u) << diff;
  auto letter = [](int row, int col) { return static_cast<char32_t>('A' + (row * 80 + col) % 26); };
  EXPECT_EQ(term.text(10, 19, 4), (std::u32string{letter(10, 19), U'░', U'▒', letter(10, 22)}));
  EXPECT_EQ(term.cell(10, 21).bg, 0xAA0000u);
  EXPECT_EQ(term.cell(10, 22).bg, 0x0000AAu);
  EXPECT_EQ(term.cell(0, 0).glyph, letter(0, 0)) << "the rest stays as it was";
  EXPECT_EQ(term.cell(24, 79).glyph, letter(24, 79));

  // A run of changed cells costs one cursor move and one colour change; a colour that stays
  // (the foreground here) is not sent again.
  for (int col = 30; col < 41; ++col) put(vga, 12, col, static_cast<std::uint8_t>('a' + col - 30), 0x50);
  show(e, term, 5);
  vga.dac[5] = {63, 0, 0};
  const std::string run = show(e, term, 6);
  auto count = [&](const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = run.find(needle); at != std::string::npos; at = run.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("H"), 1u) << run;
  EXPECT_EQ(count("\x1b[48;2;255;0;0m"), 1u) << run;
  EXPECT_EQ(count("38;"), 0u) << run;
  EXPECT_EQ(term.text(12, 30, 11), U"abcdefghijk");
  EXPECT_EQ(term.cell(12, 40).bg, 0xFF0000u);

  // Forgetting the screen (a redraw) sends it whole.
  e.invalidate();
  EXPECT_GT(show(e, term, 7).size(), 2000u);
}

TEST_F(ScreenEncoderTest, ALargerTerminalShowsTheScreenCentred) {
  put(vga, 0, 0, '<', 0x07);
  put(vga, 24, 79, '>', 0x07);
  ScreenEncoder e(ColourMode::TrueColour);
  e.resize(101, 31);
  VtermScreen term(31, 101);
  show(e, term);
  EXPECT_EQ(term.cell(3, 10).glyph, U'<');
  EXPECT_EQ(term.cell(27, 89).glyph, U'>');
  EXPECT_EQ(term.cell(2, 9).glyph, U' ');
}

// All the rows of a terminal as one text, rows apart by a space.
std::u32string all_text(const VtermScreen& term, int rows) {
  std::u32string s;
  for (int row = 0; row < rows; ++row) s += term.line(row) + U" ";
  return s;
}

TEST_F(ScreenEncoderTest, ASmallerTerminalSaysWhatItNeedsUntilItGrows) {
  put(vga, 0, 0, '<', 0x07);
  ScreenEncoder e(ColourMode::TrueColour);
  e.resize(70, 20);
  EXPECT_EQ(e.fit(), ScreenEncoder::Fit::TooSmall);
  VtermScreen small(20, 70);
  show(e, small);
  const std::u32string text = all_text(small, 20);
  EXPECT_NE(text.find(U"80x25"), std::u32string::npos);
  EXPECT_NE(text.find(U"70x20"), std::u32string::npos);
  EXPECT_NE(text.find(U"or press Esc to leave"), std::u32string::npos);
  EXPECT_EQ(small.cell(0, 0).glyph, U' ') << "none of the screen";

  std::string again;
  EXPECT_FALSE(e.encode(pc::Frame{2, &vga}, again)) << "the message is written once";

  e.resize(80, 25);
  VtermScreen big(25, 80);
  show(e, big, 3);
  EXPECT_EQ(big.cell(0, 0).glyph, U'<');
}

// The message fits the terminal, line by line and in its rows, with both sizes whole.
TEST(SizeMessage, FitsAnySizeWithoutLosingItsNumbers) {
  struct Case {
    int columns, rows;
    bool how_to_go_on;  // room for "enlarge ... or press Esc"
  };
  const Case cases[] = {{79, 24, true}, {60, 20, true}, {40, 3, true},  {20, 5, true}, {30, 2, true},
                        {21, 1, false}, {12, 3, false}, {10, 1, false}, {6, 4, false}};
  for (const Case& c : cases) {
    const std::vector<std::string> lines = host::terminal::size_message(c.columns, c.rows);
    std::string joined;
    for (const std::string& l : lines) {
      EXPECT_LE(l.size(), static_cast<std::size_t>(c.columns)) << c.columns << "x" << c.rows << ": " << l;
      joined += l + " ";
    }
    const std::string has = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    EXPECT_LE(lines.size(), static_cast<std::size_t>(c.rows)) << has;
    // Numbers are never split across lines: each shows whole on one of them.
    EXPECT_NE(joined.find("80x25"), std::string::npos) << has << ": " << joined;
    EXPECT_NE(joined.find(has), std::string::npos) << has << ": " << joined;
    EXPECT_EQ(joined.find("Esc") != std::string::npos, c.how_to_go_on) << has << ": " << joined;
  }
}

// An 80x24 terminal (most terminals' default; 80x25 with a status line in tmux) shows rows
// 0-23 from its top; the last row is out of sight.
TEST_F(ScreenEncoderTest, TwentyFourRowsShowAllButTheLastRow) {
  put(vga, 0, 0, '<', 0x07);
  put(vga, 23, 79, '>', 0x07);
  put(vga, 24, 0, '!', 0x07);
  struct Case {
    int columns, rows;
    ScreenEncoder::Fit fit;
    int left;
  };
  for (const Case c :
       {Case{80, 24, ScreenEncoder::Fit::LastRowHidden, 0},
        Case{100, 24, ScreenEncoder::Fit::LastRowHidden, 10}, Case{80, 25, ScreenEncoder::Fit::Whole, 0}}) {
    ScreenEncoder e(ColourMode::TrueColour);
    e.resize(c.columns, c.rows);
    EXPECT_EQ(e.fit(), c.fit);
    VtermScreen term(c.rows + 1, c.columns);  // a row more, to see nothing is written below
    const std::string out = show(e, term);
    EXPECT_EQ(term.cell(0, c.left).glyph, U'<');
    EXPECT_EQ(term.cell(23, c.left + 79).glyph, U'>');
    EXPECT_EQ(term.cell(24, c.left).glyph, c.rows == 25 ? U'!' : U' ');
    if (c.fit == ScreenEncoder::Fit::LastRowHidden) {
      EXPECT_EQ(out.find("\x1b[25;"), std::string::npos) << "nothing written below row 24";
    }
  }
  ScreenEncoder e(ColourMode::TrueColour);
  e.resize(80, 23);
  EXPECT_EQ(e.fit(), ScreenEncoder::Fit::TooSmall);
  e.resize(79, 24);
  EXPECT_EQ(e.fit(), ScreenEncoder::Fit::TooSmall);
}

TEST_F(ScreenEncoderTest, BlinkingCharactersShowForTheSecond16FramesOf32) {
  put(vga, 2, 2, 'B', 0x9F);  // blink, bright white on blue
  ScreenEncoder e(ColourMode::TrueColour);
  e.resize(80, 25);
  VtermScreen term(25, 80);
  show(e, term, 0);
  EXPECT_EQ(term.cell(2, 2).fg, 0x0000AAu) << "hidden in the background colour";
  EXPECT_EQ(term.cell(2, 2).bg, 0x0000AAu);
  show(e, term, 16);
  EXPECT_EQ(term.cell(2, 2).fg, 0xFFFFFFu);
  show(e, term, 32);
  EXPECT_EQ(term.cell(2, 2).fg, 0x0000AAu);

  // With blinking off, bit 7 brightens the background and nothing blinks.
  vga.attr[pc::ATTR_MODE_CONTROL] &= static_cast<std::uint8_t>(~0x08);
  show(e, term, 33);
  EXPECT_EQ(term.cell(2, 2).fg, 0xFFFFFFu);
  EXPECT_EQ(term.cell(2, 2).bg, 0x5555FFu);
}

}  // namespace
