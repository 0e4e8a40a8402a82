/*
 * Brings a terminal up to date by comparing each frame's cells with shown_, the copy of what was
 * last written. encode() drops frames whose inputs repeat, resolves the attributes to pens, then
 * scans the cells while tracking the cursor and the pen so that neither is sent needlessly. The
 * copy counts only while valid_ is set: resize() and invalidate() clear it, and the next encode
 * erases the screen and writes every visible cell. resize() has to come before encode(), since the
 * initial 0x0 size counts as too small.
 */
#include "host/terminal/screen_encoder.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "host/terminal/palette256.h"
#include "host/terminal/size_message.h"
#include "render/vga_colours.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace host::terminal {

namespace {

constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";

void put_number(std::uint32_t v, std::string& out) {
  char buf[12];
  // A 32-bit number has at most 10 digits, so the 12 bytes always suffice and the result needs no
  // error check.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Takes 0-based positions; the terminal counts from 1, so (0, 0) becomes ESC[1;1H.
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

ScreenEncoder::Fit ScreenEncoder::fit() const {
  // One missing row is tolerated, a missing column is not: 80x24 gives LastRowHidden, 79x25
  // TooSmall.
  if (columns_ < pc::SCREEN_COLUMNS || rows_ < pc::SCREEN_ROWS - 1) return Fit::TooSmall;
  return rows_ < pc::SCREEN_ROWS ? Fit::LastRowHidden : Fit::Whole;
}

void ScreenEncoder::encode_too_small(std::string& out) {
  // The message names the terminal's size, so it stays right until resize() clears both flags.
  // Until then nothing is appended, which encode() reports as false.
  if (valid_ && too_small_shown_) return;
  const std::vector<std::string> lines = size_message(columns_, rows_);
  out += sync_begin;
  out += "\x1b[0m\x1b[2J";
  // Centred, line by line.
  const int top = std::max(0, (rows_ - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int left = std::max(0, (columns_ - static_cast<int>(lines[i].size())) / 2);
    move_to(top + static_cast<int>(i), left, out);
    out += lines[i];
  }
  out += sync_end;
  valid_ = true;
  too_small_shown_ = true;
  // The reset above changed the terminal's colours, so pen_ no longer describes them.
  pen_known_ = false;
}

// `pen` must differ from `*current`: with both layers skipped the sequence would be a bare ESC[m,
// which resets the colours. A null `current` means the terminal's colours are unknown and sends
// both.
void ScreenEncoder::put_pen(const Pen& pen, const Pen* current, std::string& out) {
  out += "\x1b[";
  bool first = true;
  for (int layer = 0; layer < 2; ++layer) {
    const std::uint32_t v = layer == 0 ? pen.fg : pen.bg;
    // Only the colours that change.
    if (current != nullptr && v == (layer == 0 ? current->fg : current->bg)) continue;
    if (!first) out.push_back(';');
    first = false;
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

// The 16 attribute colours as the terminal is to show them: 0xRRGGBB, or their 256-colour
// matches.
std::array<std::uint32_t, 16> ScreenEncoder::colours_of(const pc::VgaState& vga) {
  std::array<std::uint32_t, 16> colours = render::attribute_colours(vga);
  for (auto& c : colours) c &= 0xFFFFFF;
  if (mode_ == ColourMode::Palette256) {
    for (std::size_t i = 0; i < colours.size(); ++i) {
      // The palette search runs only for a slot whose colour differs from the one it was last
      // matched for.
      if (!matched_valid_ || matched_rgb_[i] != colours[i]) {
        matched_rgb_[i] = colours[i];
        matched_index_[i] = nearest_256(colours[i]);
      }
      colours[i] = matched_index_[i];
    }
    matched_valid_ = true;
  }
  return colours;
}

std::pair<int, int> ScreenEncoder::origin() const {
  // Half the spare cells go before the screen: 100x30 gives column 10, row 2. The clamp keeps a
  // 24-row terminal at row 0.
  return {std::max(0, (columns_ - pc::SCREEN_COLUMNS) / 2), std::max(0, (rows_ - pc::SCREEN_ROWS) / 2)};
}

bool ScreenEncoder::encode(const pc::Frame& frame, std::string& out) {
  // Cleared first, so that each early return below reports no written cells.
  written_ = {};
  if (fit() == Fit::TooSmall) {
    const std::size_t before = out.size();
    encode_too_small(out);
    return out.size() != before;
  }

  const pc::VgaState& vga = *frame.vga;
  const bool blinking = vga.blink_enabled();
  // Held false while blinking is off, so the blink clock alone never makes such a frame look
  // changed.
  const bool phase = blinking && render::blink_visible(frame.number);
  const std::array<std::uint32_t, 16> colours = colours_of(vga);
  const bool same_inputs = std::memcmp(last_text_.data(), vga.text.data(), sizeof last_text_) == 0 &&
                           colours == last_colours_ && blinking == last_blinking_ && phase == last_phase_;
  if (valid_ && same_inputs) return false;
  std::memcpy(last_text_.data(), vga.text.data(), sizeof last_text_);
  last_colours_ = colours;
  last_blinking_ = blinking;
  last_phase_ = phase;

  // The colours of every attribute in this frame.
  std::array<Pen, 256> pens;
  // Resolved once per attribute byte, not per cell. Cells are compared by these colours, so a
  // changed attribute that looks the same costs no output.
  for (std::size_t a = 0; a < pens.size(); ++a) {
    const render::CellColours shown = render::cell_colours(static_cast<std::uint8_t>(a), blinking, phase);
    pens[a] = Pen{colours[shown.fg], colours[shown.bg]};
  }

  const int rows = fit() == Fit::Whole ? pc::SCREEN_ROWS : pc::SCREEN_ROWS - 1;
  const auto [left, top] = origin();
  const bool full = !valid_;
  const std::size_t start = out.size();
  out += sync_begin;
  if (full) {
    // Attributes are reset before the erase because many terminals fill erased cells with the
    // current background.
    out += "\x1b[0m\x1b[2J";
    pen_known_ = false;
  }

  int cursor_row = -1, cursor_col = -1;  // where the terminal's cursor stands, if known
  int first_row = rows, last_row = -1, first_col = pc::SCREEN_COLUMNS, last_col = -1;  // the cells written
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < pc::SCREEN_COLUMNS; ++col) {
      const std::size_t i =
          static_cast<std::size_t>(row) * pc::SCREEN_COLUMNS + static_cast<std::size_t>(col);
      const std::uint16_t word = vga.text[i];
      const Cell c{static_cast<std::uint8_t>(word & 0xFF), pens[word >> 8]};
      Cell& shown = shown_[i];
      if (!full && shown == c) continue;
      shown = c;
      // Writing a character moves the cursor one column on, so only the first cell of a run needs
      // a move. Each new row gets one too, so nothing depends on how the terminal wraps at its
      // right edge.
      if (cursor_row != row || cursor_col != col) move_to(top + row, left + col, out);
      if (!pen_known_ || pen_ != c.pen) {
        put_pen(c.pen, pen_known_ ? &pen_ : nullptr, out);
        pen_ = c.pen;
        pen_known_ = true;
      }
      utf8::append(out, cp437::to_unicode[c.code]);
      cursor_row = row;
      cursor_col = col + 1;
      first_row = std::min(first_row, row), last_row = row;
      first_col = std::min(first_col, col), last_col = std::max(last_col, col);
    }
  }
  // Rows are scanned in ascending order, so last_row needs no max. Changes at row 3, column 10 and
  // row 5, column 40 give column 10, row 3, 31 columns, 3 rows.
  if (last_row >= 0) written_ = {first_col, first_row, last_col - first_col + 1, last_row - first_row + 1};
  valid_ = true;
  too_small_shown_ = false;
  // Reached, for example, when only the hidden last row changed; all there is to take back is
  // sync_begin.
  if (!full && cursor_row < 0) {
    out.resize(start);  // the inputs changed, the picture did not (nor the pen: no cell was written)
    return false;
  }
  out += sync_end;
  return true;
}

}  // namespace host::terminal
