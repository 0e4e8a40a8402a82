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

  const PixelArea& area() const { return area_; }

 private:
  PixelRect rect(render::Area a) const;

  PixelArea area_{};
  render::Renderer renderer_;
  render::Scaler scaler_;
  std::vector<std::uint32_t> canvas_;
  bool whole_ = true;
  bool shown_ = false;  // a picture was sent: the next whole one replaces it
};

}  // namespace host::terminal
