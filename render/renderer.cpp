// The rasteriser. It keeps a copy of the cells and the display state it drew last, so that a
// frame redraws only the cells whose word, colours, blink or cursor changed, and a frame with
// no change costs one comparison.
#include <algorithm>
#include <cstring>

#include "render/cell_pixels.h"
#include "render/display_state.h"
#include "render/glyph_rows.h"
#include "render/render.h"

namespace render {

using namespace pixels;

namespace {

constexpr int CELL_H = GLYPH_LINES;
constexpr int COLUMNS = pc::SCREEN_COLUMNS;
// With the largest preset row scan the picture reaches into two rows below the screen, and a
// panned picture shows a piece of one more cell at the right of each row.
constexpr int MAX_ROWS = (HEIGHT + 31 + CELL_H - 1) / CELL_H;
constexpr int MAX_SPAN = (MAX_ROWS - 1) * COLUMNS + COLUMNS + 1;

}  // namespace

struct Renderer::Impl {
  Image image{};
  Area dirty_area{};  // what the last render changed
  bool drawn = false;
  DisplayState shown;  // the state the image shows
  // The cells the image shows, from `shown.start` on, and those of the frame being drawn.
  std::array<std::array<std::uint16_t, MAX_SPAN>, 2> spans{};
  std::uint16_t* cells = spans[0].data();
  std::uint16_t* next = spans[1].data();

  std::array<GroupColours, MAX_GROUPS> groups{};
  std::array<std::uint16_t, MAX_ROWS*(COLUMNS + 1)> dirty_cells{};             // row << 7 | column
  std::array<std::uint32_t, MAX_GROUPS * GROUP_CELLS * CELL_W> line_buffer{};  // a panned line

  int rows(const DisplayState& s) const { return (HEIGHT + s.row_scan + CELL_H - 1) / CELL_H; }
  int columns(const DisplayState& s) const { return s.shift ? COLUMNS + 1 : COLUMNS; }
  int span(const DisplayState& s) const { return (rows(s) - 1) * COLUMNS + columns(s); }

  void gather(const pc::VgaState& vga, const DisplayState& s) {
    const int n = span(s);
    const int first = std::min<int>(n, static_cast<int>(pc::TEXT_CELLS) - s.start);
    std::memcpy(next, vga.text.data() + s.start, first * sizeof(std::uint16_t));
    std::memcpy(next + first, vga.text.data(), (n - first) * sizeof(std::uint16_t));
  }

  // The look of `word` at span index k; a cursor cell's lines go to `cursor_masks`.
  static CellLook look(const DisplayState& s, const GlyphRows& glyphs, int k, std::uint16_t word,
                       std::array<std::uint16_t, CELL_H>& cursor_masks) {
    const unsigned code = word & 0xFF;
    const unsigned attr = word >> 8;
    CellLook c;
    const CellColours colours =
        cell_colours(static_cast<std::uint8_t>(attr), s.blink_enabled, s.blink_visible);
    c.bg = s.colours[colours.bg];
    c.fg = s.colours[colours.fg];
    c.masks = glyphs[code].data();
    if (s.cursor_shown && (s.start + k) % static_cast<int>(pc::TEXT_CELLS) == s.cursor_cell) {
      cursor_masks = glyphs[code];
      for (int l = s.cursor_first; l <= s.cursor_last; ++l) cursor_masks[l] = 0x1FF;
      c.masks = cursor_masks.data();
    }
    return c;
  }

  void add_to_changed(const Area& a) {
    Area& d = dirty_area;
    if (d.w == 0) {
      d = a;
      return;
    }
    const int x0 = std::min(d.x, a.x), y0 = std::min(d.y, a.y);
    const int x1 = std::max(d.x + d.w, a.x + a.w), y1 = std::max(d.y + d.h, a.y + a.h);
    d = {x0, y0, x1 - x0, y1 - y0};
  }

  // Draws the cell at grid position (row, col); returns true when a pixel changed.
  bool draw_cell(const DisplayState& s, const GlyphRows& glyphs, const ByteTable& bytes, int row, int col,
                 std::uint16_t word) {
    std::array<std::uint16_t, CELL_H> cursor_masks;
    const CellLook c = look(s, glyphs, row * COLUMNS + col, word, cursor_masks);
    const int top = row * CELL_H - s.row_scan;
    const int left = col * CELL_W - s.shift;
    const int l0 = std::max(0, -top), l1 = std::min(CELL_H, HEIGHT - top);
    const int p0 = std::max(0, -left), p1 = std::min(CELL_W, WIDTH - left);
    std::uint32_t changed_pixels = 0;
    std::uint32_t* out = image.data() + (top + l0) * WIDTH + left + p0;
    if (p0 == 0 && p1 == CELL_W) {
      for (int l = l0; l < l1; ++l, out += WIDTH)
        changed_pixels |= write_line(out, bytes, c.masks[l], c.fg, c.bg);
    } else {
      for (int l = l0; l < l1; ++l, out += WIDTH)
        changed_pixels |= write_part(out, c.masks[l], c.fg, c.bg, p0, p1);
    }
    if (changed_pixels == 0) return false;
    add_to_changed({left + p0, top + l0, p1 - p0, l1 - l0});
    return true;
  }

  // Draws every cell, a text row at a time and within it a scan line at a time. Four cells
  // make 36 pixels, nine vectors of four, so a group of cells is written with aligned stores;
  // the colours of each vector's lanes are set up once per text row for its 16 lines. Until a
  // pixel is found changed, lines are compared with what the image held.
  bool draw_all(const DisplayState& s) {
    const auto& glyphs = glyph_rows(s.line_graphics);
    const int nrows = rows(s), ncols = columns(s);
    const int ngroups = (ncols + GROUP_CELLS - 1) / GROUP_CELLS;
    static constexpr std::array<std::uint16_t, CELL_H> blank_masks{};
    std::array<std::uint16_t, CELL_H> cursor_masks;
    std::array<const std::uint16_t*, MAX_GROUPS * GROUP_CELLS> masks;
    const auto& bytes = byte_table();
    bool changed = false;
    for (int r = 0; r < nrows; ++r) {
      for (int gi = 0; gi < ngroups; ++gi) {
        std::array<CellLook, GROUP_CELLS> k;
        for (int i = 0; i < GROUP_CELLS; ++i) {
          const int c = gi * GROUP_CELLS + i;
          k[i] = c < ncols ? look(s, glyphs, r * COLUMNS + c, next[r * COLUMNS + c], cursor_masks)
                           : CellLook{0, 0, blank_masks.data()};
          masks[c] = k[i].masks;
        }
        groups[gi] = group_colours(k);
      }
      const int top = r * CELL_H - s.row_scan;
      const int l0 = std::max(0, -top), l1 = std::min(CELL_H, HEIGHT - top);
      for (int l = l0; l < l1; ++l) {
        std::uint32_t* line = image.data() + (top + l) * WIDTH;
        const bool compare = !changed && s.shift == 0;
        Pixels4 delta = {0, 0, 0, 0};
        std::uint32_t* out = s.shift ? line_buffer.data() : line;
        for (int gi = 0; gi < ngroups; ++gi, out += GROUP_CELLS * CELL_W) {
          const auto* m = &masks[gi * GROUP_CELLS];
          const std::uint64_t bits = std::uint64_t{m[0][l]} << 27 | std::uint64_t{m[1][l]} << 18 |
                                     std::uint64_t{m[2][l]} << 9 | m[3][l];
          const GroupColours& g = groups[gi];
          // Eight pixels from each byte of the 36 bits, the last four from the low nibble.
          auto put = [&](int j, Pixels4 lit) {
            const Pixels4 px = g.bg[j] ^ (lit & g.diff[j]);
            if (compare) delta |= load4(out + 4 * j) ^ px;
            store4(out + 4 * j, px);
          };
#pragma GCC unroll 4
          for (int j = 0; j < 8; j += 2) {
            const auto& pair = bytes[(bits >> (28 - 4 * j)) & 0xFF];
            put(j, pair[0]);
            put(j + 1, pair[1]);
          }
          put(8, bytes[bits & 0x0F][1]);
        }
        if (s.shift) {  // the picture starts `shift` pixels into the first cell
          const std::uint32_t* from = line_buffer.data() + s.shift;
          if (!changed) {
            for (int x = 0; x < WIDTH; x += 4) delta |= load4(line + x) ^ load4(from + x);
          }
          std::memcpy(line, from, WIDTH * sizeof(std::uint32_t));
        }
        changed = changed || (delta[0] | delta[1] | delta[2] | delta[3]) != 0;
      }
    }
    return changed;
  }

  // Redraws the cells that differ between `shown`/`cells` and `s`/`next`, with the same layout;
  // when most of them do, redraws everything, which is faster per cell.
  bool draw_changes(const DisplayState& s) {
    std::uint16_t recoloured = 0;  // colours 0-15 whose pixel changed
    for (int i = 0; i < 16; ++i)
      if (s.colours[i] != shown.colours[i]) recoloured |= static_cast<std::uint16_t>(1u << i);
    const bool blink_flip = s.blink_enabled && s.blink_visible != shown.blink_visible;
    // Whether an unchanged cell with this attribute must be redrawn.
    std::array<bool, 256> redraw_attr;
    for (unsigned attr = 0; attr < 256; ++attr) {
      const unsigned bg = cell_colours(static_cast<std::uint8_t>(attr), s.blink_enabled, s.blink_visible).bg;
      const unsigned uses = 1u << (attr & 0x0F) | 1u << bg;
      redraw_attr[attr] = (uses & recoloured) != 0 || (blink_flip && (attr & 0x80));
    }
    const bool cursor_moved = !s.same_cursor(shown);
    const int old_cursor = shown.cursor_shown ? shown.cursor_cell : -1;
    const int new_cursor = s.cursor_shown ? s.cursor_cell : -1;

    const int nrows = rows(s), ncols = columns(s);
    int count = 0;
    for (int r = 0; r < nrows; ++r) {
      for (int c = 0; c < ncols; ++c) {
        const int k = r * COLUMNS + c;
        const std::uint16_t word = next[k];
        bool dirty = (word != cells[k]) | redraw_attr[word >> 8];
        if (cursor_moved && !dirty) {
          const int cell = (s.start + k) % static_cast<int>(pc::TEXT_CELLS);
          dirty = cell == old_cursor || cell == new_cursor;
        }
        dirty_cells[count] = static_cast<std::uint16_t>(r << 7 | c);
        count += dirty;
      }
    }
    if (count > nrows * ncols / 2) {
      const bool all = draw_all(s);
      if (all) dirty_area = {0, 0, WIDTH, HEIGHT};
      return all;
    }
    const auto& glyphs = glyph_rows(s.line_graphics);
    const auto& bytes = byte_table();
    bool changed = false;
    for (int i = 0; i < count; ++i) {
      const int r = dirty_cells[i] >> 7, c = dirty_cells[i] & 0x7F;
      changed |= draw_cell(s, glyphs, bytes, r, c, next[r * COLUMNS + c]);
    }
    return changed;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::render(const pc::Frame& frame) {
  Impl& m = *impl_;
  if (frame.vga == nullptr) return false;
  const DisplayState s = display_state(*frame.vga, frame.number);
  m.gather(*frame.vga, s);
  m.dirty_area = {};
  bool changed = false;
  if (!m.drawn || !s.same_layout(m.shown)) {
    changed = m.draw_all(s) || !m.drawn;
    if (changed) m.dirty_area = {0, 0, WIDTH, HEIGHT};
  } else if (s == m.shown && std::memcmp(m.next, m.cells, m.span(s) * sizeof(std::uint16_t)) == 0) {
    return false;
  } else {
    changed = m.draw_changes(s);
  }
  m.drawn = true;
  m.shown = s;
  std::swap(m.cells, m.next);  // the pointers
  return changed;
}

const Image& Renderer::image() const { return impl_->image; }

Area Renderer::changed_area() const { return impl_->dirty_area; }

}  // namespace render
