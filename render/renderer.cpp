// The rasteriser. It keeps a copy of the cells and the display state it drew last, so that a
// frame redraws only the cells whose word, colours, blink or cursor changed, and a frame with
// no change costs one comparison.
#include <algorithm>
#include <cstring>

#include "render/display_state.h"
#include "render/glyph_rows.h"
#include "render/render.h"

namespace render {

namespace {

constexpr int CELL_W = 9;
constexpr int CELL_H = GLYPH_LINES;
constexpr int COLUMNS = pc::SCREEN_COLUMNS;
// With the largest preset row scan the picture reaches into two rows below the screen, and a
// panned picture shows a piece of one more cell at the right of each row.
constexpr int MAX_ROWS = (HEIGHT + 31 + CELL_H - 1) / CELL_H;
constexpr int MAX_SPAN = (MAX_ROWS - 1) * COLUMNS + COLUMNS + 1;

// For each 8-pixel pattern, an all-ones word for each lit pixel, leftmost first.
using ExpandTable = std::array<std::array<std::uint32_t, 8>, 256>;
const ExpandTable& expand_table() {
  static const ExpandTable table = [] {
    ExpandTable t{};
    for (int m = 0; m < 256; ++m)
      for (int i = 0; i < 8; ++i) t[m][i] = (m >> (7 - i)) & 1 ? 0xFFFFFFFFu : 0u;
    return t;
  }();
  return table;
}

// The nine pixels of one cell line.
struct Line {
  std::uint32_t px[CELL_W];
};

inline Line cell_line(const ExpandTable& expand, unsigned mask, std::uint32_t fg, std::uint32_t bg) {
  Line line;
  const std::uint32_t diff = fg ^ bg;
  const auto& e = expand[mask >> 1];
  for (int i = 0; i < 8; ++i) line.px[i] = bg ^ (e[i] & diff);
  line.px[8] = (mask & 1) ? fg : bg;
  return line;
}

}  // namespace

struct Renderer::Impl {
  Image image{};
  bool drawn = false;
  DisplayState shown;                           // the state the image shows
  std::array<std::uint16_t, MAX_SPAN> cells{};  // the cells it shows, from `shown.start` on
  std::array<std::uint16_t, MAX_SPAN> next{};

  int rows(const DisplayState& s) const { return (HEIGHT + s.row_scan + CELL_H - 1) / CELL_H; }
  int columns(const DisplayState& s) const { return s.shift ? COLUMNS + 1 : COLUMNS; }
  int span(const DisplayState& s) const { return (rows(s) - 1) * COLUMNS + columns(s); }

  void gather(const pc::VgaState& vga, const DisplayState& s) {
    const int n = span(s);
    const int first = std::min<int>(n, static_cast<int>(pc::TEXT_CELLS) - s.start);
    std::memcpy(next.data(), vga.text.data() + s.start, first * sizeof(std::uint16_t));
    std::memcpy(next.data() + first, vga.text.data(), (n - first) * sizeof(std::uint16_t));
  }

  // Draws the cell at grid position (row, col); returns true when a pixel changed.
  bool draw_cell(const DisplayState& s, const GlyphRows& glyphs, const ExpandTable& expand, int row,
                 int col, std::uint16_t word) {
    const unsigned code = word & 0xFF;
    const unsigned attr = word >> 8;
    const std::uint32_t bg = s.colours[s.blink_enabled ? (attr >> 4) & 7 : attr >> 4];
    std::uint32_t fg = s.colours[attr & 0x0F];
    if (s.blink_enabled && (attr & 0x80) && !s.blink_visible) fg = bg;
    const int cell = (s.start + row * COLUMNS + col) % static_cast<int>(pc::TEXT_CELLS);
    const bool cursor = s.cursor_shown && cell == s.cursor_cell;

    const int top = row * CELL_H - s.row_scan;
    const int left = col * CELL_W - s.shift;
    const int l0 = std::max(0, -top), l1 = std::min(CELL_H, HEIGHT - top);
    const int p0 = std::max(0, -left), p1 = std::min(CELL_W, WIDTH - left);
    const auto& rows_of = glyphs[code];
    std::uint32_t changed = 0;
    std::uint32_t* out = image.data() + (top + l0) * WIDTH + left;
    for (int l = l0; l < l1; ++l, out += WIDTH) {
      unsigned mask = rows_of[l];
      if (cursor && l >= s.cursor_first && l <= s.cursor_last) mask = 0x1FF;
      const Line line = cell_line(expand, mask, fg, bg);
      if (p0 == 0 && p1 == CELL_W) {
        for (int i = 0; i < CELL_W; ++i) {
          changed |= out[i] ^ line.px[i];
          out[i] = line.px[i];
        }
      } else {
        for (int i = p0; i < p1; ++i) {
          changed |= out[i] ^ line.px[i];
          out[i] = line.px[i];
        }
      }
    }
    return changed != 0;
  }

  bool draw_all(const DisplayState& s) {
    const auto& glyphs = glyph_rows(s.line_graphics);
    const auto& expand = expand_table();
    const int nrows = rows(s), ncols = columns(s);
    bool changed = false;
    for (int r = 0; r < nrows; ++r)
      for (int c = 0; c < ncols; ++c) changed |= draw_cell(s, glyphs, expand, r, c, next[r * COLUMNS + c]);
    return changed;
  }

  // Redraws the cells that differ between `shown`/`cells` and `s`/`next`, with the same layout.
  bool draw_changes(const DisplayState& s) {
    std::uint16_t recoloured = 0;  // colours 0-15 whose pixel changed
    for (int i = 0; i < 16; ++i)
      if (s.colours[i] != shown.colours[i]) recoloured |= static_cast<std::uint16_t>(1u << i);
    const bool blink_flip = s.blink_enabled && s.blink_visible != shown.blink_visible;
    const bool cursor_moved = !s.same_cursor(shown);
    const int old_cursor = shown.cursor_shown ? shown.cursor_cell : -1;
    const int new_cursor = s.cursor_shown ? s.cursor_cell : -1;
    const unsigned bg_bits = s.blink_enabled ? 0x7 : 0xF;

    const auto& glyphs = glyph_rows(s.line_graphics);
    const auto& expand = expand_table();
    const int nrows = rows(s), ncols = columns(s);
    bool changed = false;
    for (int r = 0; r < nrows; ++r) {
      for (int c = 0; c < ncols; ++c) {
        const int k = r * COLUMNS + c;
        const std::uint16_t word = next[k];
        const unsigned attr = word >> 8;
        const unsigned uses = 1u << (attr & 0x0F) | 1u << ((attr >> 4) & bg_bits);
        bool dirty = word != cells[k] || (uses & recoloured) != 0 || (blink_flip && (attr & 0x80));
        if (!dirty && cursor_moved) {
          const int cell = (s.start + k) % static_cast<int>(pc::TEXT_CELLS);
          dirty = cell == old_cursor || cell == new_cursor;
        }
        if (dirty) changed |= draw_cell(s, glyphs, expand, r, c, word);
      }
    }
    return changed;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::render(const pc::Frame& frame) {
  Impl& m = *impl_;
  const DisplayState s = display_state(*frame.vga, frame.number);
  m.gather(*frame.vga, s);
  bool changed = false;
  if (!m.drawn || !s.same_layout(m.shown)) {
    changed = m.draw_all(s) || !m.drawn;
  } else if (s == m.shown &&
             std::memcmp(m.next.data(), m.cells.data(), m.span(s) * sizeof(std::uint16_t)) == 0) {
    return false;
  } else {
    changed = m.draw_changes(s);
  }
  m.drawn = true;
  m.shown = s;
  std::swap(m.cells, m.next);
  return changed;
}

const Image& Renderer::image() const { return impl_->image; }

}  // namespace render
