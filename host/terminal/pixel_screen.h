// The VGA's own pixels on a terminal that shows pictures (the kitty graphics protocol): each frame
// rendered as the window renders it, scaled 4:3 onto the pixels of the 80x25 cells the pack
// occupies (black around it), and sent as one picture the first time, then only the rectangle
// that changed, composed onto it. The text layer under it stays as the screen encoder writes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/pixel_mode.h"
#include "host/terminal/pixel_rect.h"
#include "host/terminal/screen_encoder.h"
#include "pc/vga_state.h"
#include "render/render.h"
#include "render/scaler.h"

namespace host::terminal {

class PixelScreen {
 public:
  // The image id the host's picture carries, so that it (and nothing else) can be removed.
  static constexpr std::uint32_t IMAGE_ID = 1997;

  PixelScreen(int cell_width, int cell_height);

  // Appends to `out` what brings the terminal's picture up to `frame`: the whole picture after
  // construction and invalidate(), else the changed rectangle; nothing when no pixel changed.
  // `column`, `row`: the terminal cell (0-based) where the screen's top left cell is.
  void update(const pc::Frame& frame, int column, int row, std::string& out);
  // The terminal lost the picture (a resize, a stop): the next update sends it whole.
  void invalidate() { whole_ = true; }
  // New cell sizes, after a resize: the picture is placed anew.
  void resize(int cell_width, int cell_height);
  // What takes the picture off the terminal.
  static std::string removal();

  // --- sixel terminals ---
  // The same for a terminal that draws sixel images: the changed rectangle widened to whole
  // cells, and to the cells the text layer just rewrote (`text`), where the terminal erased the
  // picture. Only the rows on the terminal (of `terminal_rows`) are drawn. Each image is drawn in sixel
  // display mode, which never scrolls: from the screen's top left, set only in the rectangle,
  // the cursor kept.
  void update_sixel(const pc::Frame& frame, int column, int row, ScreenEncoder::Cells text, int terminal_rows,
                    std::string& out);
  // What a stop or an end writes before the rest of the restore: a cut image ended, display mode off.
  static std::string sixel_removal();

  const PixelArea& area() const { return area_; }

 private:
  PixelRect rect(render::Area a) const;
  // The canvas rectangle to draw for this frame, in whole cells; none when nothing changed.
  render::Area sixel_cells(const pc::Frame& frame, ScreenEncoder::Cells text, int visible_rows);
  // The rectangle cut into images of whole cells that each hold at most SIXEL_COLOURS colours.
  void sixel_tiles(render::Area cells, std::vector<render::Area>& tiles);
  // Marks the colours of `a` counted; returns how many are counted now.
  std::size_t count_colours(render::Area a);
  // Forgets the colours counted after the first `keep`.
  void uncount_colours(std::size_t keep);

  PixelArea area_{};
  render::Renderer renderer_;
  render::Scaler scaler_;
  std::vector<std::uint32_t> canvas_;
  bool whole_ = true;
  bool shown_ = false;                        // a picture was sent: the next whole one replaces it
  std::vector<std::uint8_t> sixel_seen_;      // by sixel_colour(): in the strip being counted
  std::vector<std::uint32_t> sixel_counted_;  // the colours marked in sixel_seen_
  std::vector<render::Area> sixel_tiles_;
};

}  // namespace host::terminal
