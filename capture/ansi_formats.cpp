#include "capture/ansi_formats.h"

#include "pc/vga_state.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace capture {

namespace {

constexpr int COLUMNS = pc::SCREEN_COLUMNS;
// SGR colour n is ANSI's order (red 1, blue 4); the VGA's attribute has blue in bit 0.
constexpr int ANSI_OF_VGA[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// SAUCE: Character, ANSi.
constexpr std::uint8_t SAUCE_CHARACTER = 1;
constexpr std::uint8_t SAUCE_ANSI = 1;

std::uint16_t cell_at(const Picture& p, int row, int column) {
  const std::size_t i = static_cast<std::size_t>(row) * COLUMNS + column;
  return i < p.cells.size() ? p.cells[i] : 0;
}

// A cell that shows nothing but black: a blank glyph on background 0.
bool blank(std::uint16_t cell) {
  const std::uint8_t code = cell & 0xFF;
  return (code == 0x20 || code == 0x00 || code == 0xFF) && (cell >> 12 & 0x07) == 0;
}

}  // namespace

std::uint8_t ans_safe_code(std::uint8_t code) {
  switch (code) {
    case 0x00:
      return 0x20;  // a blank either way
    case 0x09:
      return 0x07;  // tab: the ring as the bullet
    case 0x0A:
      return 0x08;  // line feed: the inverse ring as the inverse bullet
    case 0x0D:
      return 0x0E;  // carriage return: the quaver as the double quaver
    case 0x1A:
      return 0x10;  // end of file: the arrow right as the pointer right
    case 0x1B:
      return 0x11;  // escape: the arrow left as the pointer left
    default:
      return code;
  }
}

// The aspect bit: Debian's ansilove 4.1.6 with -S renders an ANSi whose flags carry the
// legacy-aspect bit (0x0C) 20 pixels wide; with 0x04 it renders 720 pixels, the VGA's width.
// The bit only asks a viewer to stretch the picture to 4:3, which a user gets from the
// exported PNG; a file that renders wrong in the scene's own converter is the worse fault.
std::string ansi_text(const Picture& p) {
  std::string out;
  int fg = -1, bg = -1;
  bool blink = false, bright = false;
  for (int row = 0; row < p.rows; ++row) {
    // Blank cells at a row's end are left to the line break, except on the last row, which
    // is written whole: a viewer counts the rows drawn, and a blank last row would be lost.
    int end = COLUMNS;
    while (row + 1 < p.rows && end > 0 && blank(cell_at(p, row, end - 1))) --end;
    for (int column = 0; column < end; ++column) {
      const std::uint16_t cell = cell_at(p, row, column);
      const std::uint8_t attr = cell >> 8;
      const int f = ANSI_OF_VGA[attr & 0x07], b = ANSI_OF_VGA[attr >> 4 & 0x07];
      const bool hi = (attr & 0x08) != 0, bl = (attr & 0x80) != 0;
      if (f != fg || b != bg || hi != bright || bl != blink) {
        // From a reset: bold and blink can only be switched off by one.
        out += "\x1B[0";
        if (hi) out += ";1";
        if (bl) out += ";5";
        out += ";3" + std::to_string(f) + ";4" + std::to_string(b) + "m";
        fg = f, bg = b, bright = hi, blink = bl;
      }
      out += static_cast<char>(ans_safe_code(cell & 0xFF));
    }
    if (end < COLUMNS) out += "\r\n";
  }
  out += "\x1B[0m";
  Sauce s;
  s.title = p.title;
  s.author = p.author;
  s.group = p.group;
  s.date = p.date;
  s.file_size = static_cast<std::uint32_t>(out.size());
  s.data_type = SAUCE_CHARACTER;
  s.file_type = SAUCE_ANSI;
  s.tinfo = {static_cast<std::uint16_t>(COLUMNS), static_cast<std::uint16_t>(p.rows), 0, 0};
  s.flags = SAUCE_NINE_PIXEL_SPACING;  // blink (not iCE), no legacy aspect
  s.tinfos = SAUCE_VGA_FONT;
  return out + sauce_tail(s);
}

std::string utf8_ansi_text(const Picture& p, const std::array<std::uint32_t, 16>& palette) {
  std::string out;
  const auto rgb = [&](const char* what, std::uint32_t c) {
    return std::string("\x1B[") + what + ";2;" + std::to_string(c >> 16 & 0xFF) + ";" +
           std::to_string(c >> 8 & 0xFF) + ";" + std::to_string(c & 0xFF) + "m";
  };
  for (int row = 0; row < p.rows; ++row) {
    int fg = -1, bg = -1;
    bool blink = false;
    for (int column = 0; column < COLUMNS; ++column) {
      const std::uint16_t cell = cell_at(p, row, column);
      const std::uint8_t attr = cell >> 8;
      const int f = attr & 0x0F, b = attr >> 4 & 0x07;
      const bool bl = (attr & 0x80) != 0;
      if (bl != blink) {
        out += bl ? "\x1B[5m" : "\x1B[25m";
        blink = bl;
      }
      if (f != fg) out += rgb("38", palette[static_cast<std::size_t>(f)]);
      if (b != bg) out += rgb("48", palette[static_cast<std::size_t>(b)]);
      fg = f, bg = b;
      utf8::append(out, cp437::to_unicode[cell & 0xFF]);
    }
    out += "\x1B[0m\n";
  }
  return out;
}

}  // namespace capture
