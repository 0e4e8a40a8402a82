#include "host/terminal/pixel_screen.h"

#include <algorithm>
#include <span>

#include "host/terminal/kitty_graphics.h"
#include "host/terminal/sixel_encoder.h"

namespace host::terminal {

PixelScreen::PixelScreen(int cell_width, int cell_height) { resize(cell_width, cell_height); }

void PixelScreen::resize(int cell_width, int cell_height) {
  area_ = picture_area(cell_width, cell_height);
  canvas_.assign(static_cast<std::size_t>(area_.area_width) * static_cast<std::size_t>(area_.area_height),
                 0xFF000000);
  scaler_.set_target({area_.x, area_.y, area_.width, area_.height});
  whole_ = true;
}

PixelRect PixelScreen::rect(render::Area a) const {
  const auto start = static_cast<std::size_t>(a.y) * static_cast<std::size_t>(area_.area_width) +
                     static_cast<std::size_t>(a.x);
  return {std::span<const std::uint32_t>(canvas_).subspan(start), a.w, a.h, area_.area_width};
}

void PixelScreen::update(const pc::Frame& frame, int column, int row, std::string& out) {
  const bool changed = renderer_.render(frame);
  if (!whole_ && !changed) return;
  const render::Area source =
      whole_ ? render::Area{0, 0, render::WIDTH, render::HEIGHT} : renderer_.changed_area();
  if (source.w == 0) return;
  const render::Area drawn = scaler_.draw(renderer_.image(), source, canvas_, area_.area_width);
  if (whole_) {
    // A picture shown before (at another place or size) goes first: one picture at a time.
    if (shown_) out += removal();
    shown_ = true;
    // Placed at the top left cell with the cursor kept where the text layer left it.
    out +=
        "\x1b"
        "7\x1b[" +
        std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    out += kitty_show(IMAGE_ID, rect({0, 0, area_.area_width, area_.area_height}), 80, 25);
    out +=
        "\x1b"
        "8";
    whole_ = false;
  } else if (drawn.w > 0 && drawn.h > 0) {
    out += kitty_update(IMAGE_ID, rect(drawn), drawn.x, drawn.y);
  }
}

std::string PixelScreen::removal() { return kitty_remove(IMAGE_ID); }

// --- sixel terminals ---
// Text written over a sixel image erases it cell by cell, and a new image covers whole cells of
// the old, so what is drawn is always whole cells. An image drawn at the cursor (scrolling mode)
// scrolls the screen in xterm as soon as a band of six pixel rows other than its last one
// touches the bottom row; display mode draws from the top left of the screen and never
// scrolls, so each image is that large, set only in the rectangle (the rest is skipped, a few
// bytes a band). The cursor is put home for terminals that take the mode the other way round.

render::Area PixelScreen::sixel_cells(const pc::Frame& frame, ScreenEncoder::Cells text, int visible_rows) {
  const int cell_w = area_.area_width / 80, cell_h = area_.area_height / 25;
  const bool changed = renderer_.render(frame);
  int c0 = 80, r0 = 25, c1 = 0, r1 = 0;  // cells [c0, c1) x [r0, r1)
  if (whole_) {
    scaler_.draw(renderer_.image(), {0, 0, render::WIDTH, render::HEIGHT}, canvas_, area_.area_width);
    c0 = r0 = 0, c1 = 80, r1 = 25;
  } else if (changed && renderer_.changed_area().w > 0) {
    const render::Area d =
        scaler_.draw(renderer_.image(), renderer_.changed_area(), canvas_, area_.area_width);
    if (d.w > 0 && d.h > 0) {
      c0 = d.x / cell_w, r0 = d.y / cell_h;
      c1 = (d.x + d.w + cell_w - 1) / cell_w, r1 = (d.y + d.h + cell_h - 1) / cell_h;
    }
  }
  if (text.columns > 0) {
    c0 = std::min(c0, text.column), r0 = std::min(r0, text.row);
    c1 = std::max(c1, text.column + text.columns), r1 = std::max(r1, text.row + text.rows);
  }
  whole_ = false;
  r1 = std::min(r1, visible_rows);
  if (c1 <= c0 || r1 <= r0) return {};
  return {c0 * cell_w, r0 * cell_h, (c1 - c0) * cell_w, (r1 - r0) * cell_h};
}

std::size_t PixelScreen::count_colours(render::Area a) {
  sixel_seen_.resize(101 * 101 * 101);
  for (int y = a.y; y < a.y + a.h; ++y) {
    const std::uint32_t* line =
        canvas_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(area_.area_width);
    for (int x = a.x; x < a.x + a.w; ++x) {
      const std::uint32_t c = sixel_colour(line[x] & 0xFFFFFF);
      if (sixel_seen_[c] == 0) sixel_seen_[c] = 1, sixel_counted_.push_back(c);
    }
  }
  return sixel_counted_.size();
}

void PixelScreen::uncount_colours(std::size_t keep) {
  for (std::size_t i = keep; i < sixel_counted_.size(); ++i) sixel_seen_[sixel_counted_[i]] = 0;
  sixel_counted_.resize(keep);
}

// An image holds at most SIXEL_COLOURS colours, and the scaler's mixes make more than that in a
// whole picture (in a row of cells, even): the rectangle goes as strips of rows of cells, and a
// row that alone has too many as runs of its cells.
void PixelScreen::sixel_tiles(render::Area cells, std::vector<render::Area>& tiles) {
  const int cell_w = area_.area_width / 80, cell_h = area_.area_height / 25;
  tiles.clear();
  for (int y = cells.y; y < cells.y + cells.h;) {
    int rows = 0;
    for (int r = y; r < cells.y + cells.h; r += cell_h) {
      const std::size_t before = sixel_counted_.size();
      if (count_colours({cells.x, r, cells.w, cell_h}) <= SIXEL_COLOURS) {
        ++rows;
        continue;
      }
      uncount_colours(before);
      break;
    }
    uncount_colours(0);
    if (rows > 0) {
      tiles.push_back({cells.x, y, cells.w, rows * cell_h});
      y += rows * cell_h;
      continue;
    }
    for (int x = cells.x; x < cells.x + cells.w;) {  // one row of cells, a run at a time
      int columns = 0;
      for (int c = x; c < cells.x + cells.w; c += cell_w) {
        const std::size_t before = sixel_counted_.size();
        if (count_colours({c, y, cell_w, cell_h}) <= SIXEL_COLOURS || columns == 0) {
          ++columns;
          continue;
        }
        uncount_colours(before);
        break;
      }
      uncount_colours(0);
      tiles.push_back({x, y, columns * cell_w, cell_h});
      x += columns * cell_w;
    }
    y += cell_h;
  }
}

void PixelScreen::update_sixel(const pc::Frame& frame, int column, int row, ScreenEncoder::Cells text,
                               int terminal_rows, std::string& out) {
  const render::Area cells = sixel_cells(frame, text, std::min(25, terminal_rows - row));
  if (cells.w == 0) return;
  const int cell_w = area_.area_width / 80, cell_h = area_.area_height / 25;
  sixel_tiles(cells, sixel_tiles_);
  out +=
      "\x1b"
      "7\x1b[?80h\x1b[H";
  for (const render::Area& tile : sixel_tiles_)
    out += encode_sixel(rect(tile), column * cell_w + tile.x, row * cell_h + tile.y);
  out +=
      "\x1b[?80l\x1b"
      "8";
}

std::string PixelScreen::sixel_removal() { return "\x18\x1b[?80l"; }

}  // namespace host::terminal
