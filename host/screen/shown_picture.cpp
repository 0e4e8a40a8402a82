/*
 * Recognises a picture by laying the table's pictures over the screen at each possible scroll row
 * and comparing characters. shown_picture() uses one index for the table row and its cells from
 * block(), lets has_ink() and rows_match() judge the position, and returns the first match.
 * shown_name() turns that result into bytes for a caller's buffer.
 */
#include "host/screen/shown_picture.h"

#include <algorithm>
#include <array>
#include <span>

#include "content/picture_table.h"
#include "content/pictures.h"
#include "host/screen/screen_text.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace host::screen {

namespace {

// The blocks of content/picture_list.h in its order, next to their table rows.
std::span<const TextCell> block(std::size_t index) {
  // Built once, on the first call. The order must stay that of content::PICTURES, or a picture
  // would be reported under another's label.
  static const std::array<std::span<const TextCell>, content::PICTURES.size()> blocks = {{
#define VELQ_PICTURE_BLOCK(name, stored, entry, shown, label) \
  {picture_blocks.name, std::size(picture_blocks.name)},
      VELQ_PICTURES(VELQ_PICTURE_BLOCK)
#undef VELQ_PICTURE_BLOCK
  }};
  return blocks[index];
}

// Dropping the attribute byte lets a picture match while its colours change, as the menu's
// highlight does.
std::uint8_t glyph(std::uint16_t cell) { return static_cast<std::uint8_t>(cell & 0xFF); }

// Rows [top, top + count) of the picture hold the characters of screen rows [0, count).
bool rows_match(const pc::VgaState& vga, std::span<const TextCell> cells, int top, int count) {
  // Screen rows from `count` on are not looked at, so a picture shorter than the screen matches
  // whatever stands below it.
  for (int row = 0; row < count; ++row) {
    for (int x = 0; x < pc::SCREEN_COLUMNS; ++x) {
      const std::size_t at = static_cast<std::size_t>(top + row) * pc::SCREEN_COLUMNS + x;
      if (glyph(cells[at]) != glyph(screen_cell(vga, row, x))) return false;
    }
  }
  return true;
}

// Whether the rows hold more than blanks: an empty screen is no picture.
bool has_ink(std::span<const TextCell> cells, int top, int count) {
  const auto first = cells.begin() + static_cast<std::ptrdiff_t>(top) * pc::SCREEN_COLUMNS;
  return std::any_of(first, first + static_cast<std::ptrdiff_t>(count) * pc::SCREEN_COLUMNS, [](TextCell c) {
    const std::uint8_t g = glyph(c);
    return g != 0x00 && g != 0x20 && g != 0xFF;
  });
}

// The text after "LABEL / " in a piece's signature, up to a run of two blanks or the row's end.
std::string artist_of(std::span<const TextCell> cells, int rows, std::string_view label) {
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int x = 0; x < pc::SCREEN_COLUMNS; ++x)
      utf8::append(line,
                   cp437::to_unicode[glyph(cells[static_cast<std::size_t>(row) * pc::SCREEN_COLUMNS + x])]);
    // With the label "Dampflok", a row holding "Dampflok / Kohlenklau  x" gives "Kohlenklau". The
    // row was converted to UTF-8 first, so the label is compared as UTF-8 too.
    const std::string mark = std::string(label) + " / ";
    const std::size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    std::string rest = line.substr(at + mark.size());
    rest = rest.substr(0, rest.find("  "));
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    return rest;
  }
  // No signature: name() then gives the label alone.
  return "";
}

}  // namespace

std::optional<ShownPicture> shown_picture(const pc::VgaState& vga) {
  for (std::size_t i = 0; i < content::PICTURES.size(); ++i) {
    const content::PictureInfo& info = content::PICTURES[i];
    const std::span<const TextCell> cells = block(i);
    // The smaller count keeps the comparison within both the stored and the shown rows.
    const int rows = std::min(info.stored_rows, info.shown_rows);
    // A picture of 40 rows can have rows 0 to 15 at the top; one of 25 or fewer only row 0.
    const int last_top = std::max(0, rows - pc::SCREEN_ROWS);
    for (int top = 0; top <= last_top; ++top) {
      const int count = std::min(pc::SCREEN_ROWS, rows - top);
      // A blank stretch inside a picture would match an empty screen, so it is passed over before
      // comparing.
      if (!has_ink(cells, top, count) || !rows_match(vga, cells, top, count)) continue;
      ShownPicture shown;
      shown.menu = info.entry < 0;
      shown.label = info.label;
      shown.top_row = top;
      // Searches the stored rows from the top, not just those on screen, so the artist is known at
      // whatever row the picture stands.
      if (!shown.menu) shown.artist = artist_of(cells, info.stored_rows, info.label);
      return shown;
    }
  }
  return std::nullopt;
}

std::size_t shown_name(const pc::VgaState& vga, char* out, std::size_t size) {
  const auto shown = shown_picture(vga);
  if (!shown || shown->menu) return 0;
  const std::string name = shown->name();
  // If the cut falls inside a UTF-8 character, n steps back over continuation bytes to its first
  // byte: a two-byte letter with room for one is left out whole. No terminating NUL is written, so
  // the caller needs the returned length.
  std::size_t n = std::min(name.size(), size);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  std::copy_n(name.begin(), n, out);
  return n;
}

}  // namespace host::screen
