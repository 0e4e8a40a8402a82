/*
 * Reads the visible screen out of text memory. screen_cell() alone turns a row and column into an
 * address; the other functions go through it and take the character from a cell's low byte or the
 * background from its high byte.
 */
#include "host/screen/screen_text.h"

#include "text/cp437.h"
#include "text/utf8.h"

namespace host::screen {

namespace {

constexpr int PULSE_BACKGROUND = 5;

bool is_blank(std::uint8_t c) { return c == 0x00 || c == 0x20 || c == 0xFF; }

std::string trimmed_run(const pc::VgaState& vga, int row, int from, int to) {
  while (from < to && is_blank(screen_cell(vga, row, from) & 0xFF)) ++from;
  while (to > from && is_blank(screen_cell(vga, row, to - 1) & 0xFF)) --to;
  std::string out;
  for (int x = from; x < to; ++x) utf8::append(out, cp437::to_unicode[screen_cell(vga, row, x) & 0xFF]);
  return out;
}

}  // namespace

std::uint16_t screen_cell(const pc::VgaState& vga, int row, int column) {
  // The start address moves the view through memory, and the modulo wraps it: starting 80 cells
  // before the end, row 1 reads from cell 0.
  const std::size_t at = vga.start_address() + static_cast<std::size_t>(row) * pc::SCREEN_COLUMNS + column;
  return vga.text[at % pc::TEXT_CELLS];
}

std::string screen_text(const pc::VgaState& vga) {
  std::string out;
  for (int row = 0; row < pc::SCREEN_ROWS; ++row) {
    if (row > 0) out += '\n';
    // Only trailing blanks go; an empty row still gives its empty line, so line numbers match
    // screen rows.
    int end = pc::SCREEN_COLUMNS;
    while (end > 0 && is_blank(screen_cell(vga, row, end - 1) & 0xFF)) --end;
    for (int x = 0; x < end; ++x) utf8::append(out, cp437::to_unicode[screen_cell(vga, row, x) & 0xFF]);
  }
  return out;
}

std::optional<Highlight> highlight(const pc::VgaState& vga) {
  for (int row = 0; row < pc::SCREEN_ROWS; ++row) {
    for (int x = 0; x < pc::SCREEN_COLUMNS; ++x) {
      // Bits 12 to 14 are the background; the mask drops bit 15, so 0x5F41 and 0xDF41 both count
      // as colour 5.
      if (((screen_cell(vga, row, x) >> 12) & 7) != PULSE_BACKGROUND) continue;
      int end = x;
      while (end < pc::SCREEN_COLUMNS && ((screen_cell(vga, row, end) >> 12) & 7) == PULSE_BACKGROUND) ++end;
      // The width covers the whole coloured run, including the blanks cut from the text.
      return Highlight{row, x, end - x, trimmed_run(vga, row, x, end)};
    }
  }
  return std::nullopt;
}

}  // namespace host::screen
