#include "host/terminal/screen_encoder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "host/terminal/palette256.h"
#include "render/vga_colours.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace host::terminal {

namespace {

constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";

void put_number(std::uint32_t v, std::string& out) {
  char buf[12];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void move_to(int row, int column, std::string& out) {
  out += "\x1b[";
  put_number(static_cast<std::uint32_t>(row + 1), out);
  out.push_back(';');
  put_number(static_cast<std::uint32_t>(column + 1), out);
  out.push_back('H');
}

}  // namespace

ColourMode colour_mode_from(const char* colorterm) {
  if (colorterm == nullptr) return ColourMode::Palette256;
  const std::string_view v = colorterm;
  return v == "truecolor" || v == "24bit" ? ColourMode::TrueColour : ColourMode::Palette256;
}

void ScreenEncoder::resize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  valid_ = false;
  too_small_shown_ = false;
}

void ScreenEncoder::encode_too_small(std::string& out) {
  if (valid_ && too_small_shown_) return;
  const std::string has = std::to_string(columns_) + "x" + std::to_string(rows_);
  std::string line = "velquorinth: needs a terminal of 80x25, this one is " + has;
  const auto width = static_cast<std::size_t>(std::max(columns_, 1));
  if (line.size() > width) line = "needs 80x25, has " + has;  // the sizes first when narrow
  if (line.size() > width) line.resize(width);
  out += sync_begin;
  out += "\x1b[0m\x1b[2J\x1b[H";
  out += line;
  out += sync_end;
  valid_ = true;
  too_small_shown_ = true;
}

void ScreenEncoder::put_colours(const Cell& c, std::string& out) {
  out += "\x1b[";
  for (int layer = 0; layer < 2; ++layer) {
    const std::uint32_t v = layer == 0 ? c.fg : c.bg;
    if (layer == 1) out.push_back(';');
    out += layer == 0 ? "38;" : "48;";
    if (mode_ == ColourMode::TrueColour) {
      out += "2;";
      put_number(v >> 16 & 0xFF, out);
      out.push_back(';');
      put_number(v >> 8 & 0xFF, out);
      out.push_back(';');
      put_number(v & 0xFF, out);
    } else {
      out += "5;";
      put_number(v, out);
    }
  }
  out.push_back('m');
}

bool ScreenEncoder::encode(const pc::Frame& frame, std::string& out) {
  const pc::VgaState& vga = *frame.vga;
  if (columns_ < pc::SCREEN_COLUMNS || rows_ < pc::SCREEN_ROWS) {
    const std::size_t before = out.size();
    encode_too_small(out);
    return out.size() != before;
  }

  const bool phase = render::blink_visible(frame.number);
  const bool blinking = vga.blink_enabled();
  const bool same_inputs =
      std::memcmp(last_text_.data(), vga.text.data(), sizeof last_text_) == 0 && last_dac_ == vga.dac &&
      last_attr_ == vga.attr && (phase == last_blink_phase_ || !blinking);
  if (valid_ && same_inputs) return false;
  std::memcpy(last_text_.data(), vga.text.data(), sizeof last_text_);
  last_dac_ = vga.dac;
  last_attr_ = vga.attr;
  last_blink_phase_ = phase;

  std::array<std::uint32_t, 16> colours = render::attribute_colours(vga);
  if (mode_ == ColourMode::Palette256) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      if (!matched_valid_ || matched_rgb_[i] != colours[i]) {
        matched_rgb_[i] = colours[i];
        matched_index_[i] = nearest_256(colours[i]);
      }
      colours[i] = matched_index_[i];
    }
    matched_valid_ = true;
  }

  const int left = (columns_ - pc::SCREEN_COLUMNS) / 2;
  const int top = (rows_ - pc::SCREEN_ROWS) / 2;
  const bool full = !valid_;
  const std::size_t start = out.size();
  out += sync_begin;
  if (full) out += "\x1b[0m\x1b[2J";

  bool pen_known = false;
  Cell pen;
  int cursor_row = -1, cursor_col = -1;  // where the terminal's cursor stands, if known
  for (int row = 0; row < pc::SCREEN_ROWS; ++row) {
    for (int col = 0; col < pc::SCREEN_COLUMNS; ++col) {
      const std::size_t i = static_cast<std::size_t>(row * pc::SCREEN_COLUMNS + col);
      const std::uint16_t word = vga.text[i];
      const std::uint8_t attr = static_cast<std::uint8_t>(word >> 8);
      Cell c;
      c.code = static_cast<std::uint8_t>(word & 0xFF);
      const render::CellColours shown = render::cell_colours(attr, blinking, phase);
      c.fg = colours[shown.fg];
      c.bg = colours[shown.bg];
      if (!full && shown_[i] == c) continue;
      shown_[i] = c;
      if (cursor_row != row || cursor_col != col) move_to(top + row, left + col, out);
      if (!pen_known || pen.fg != c.fg || pen.bg != c.bg) {
        put_colours(c, out);
        pen = c;
        pen_known = true;
      }
      utf8::append(out, cp437::to_unicode[c.code]);
      cursor_row = row;
      cursor_col = col + 1;
    }
  }
  valid_ = true;
  too_small_shown_ = false;
  if (!full && cursor_row < 0) {
    out.resize(start);  // the inputs changed, the picture did not
    return false;
  }
  out += sync_end;
  return true;
}

}  // namespace host::terminal
