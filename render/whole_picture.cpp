#include "render/whole_picture.h"

#include <algorithm>
#include <cstring>

#include "pc/vga_state.h"
#include "render/render.h"
#include "render/vga_colours.h"

namespace render {

namespace {

constexpr int CELL_LINES = render::HEIGHT / pc::SCREEN_ROWS;  // 16
// The first frame of the half of the blink period in which blinking characters show.
constexpr std::uint64_t SHOWN_FRAME = pc::BLINK_HALF_PERIOD;
static_assert(render::blink_visible(SHOWN_FRAME));

}  // namespace

WholePicture render_whole(std::span<const std::uint16_t> cells, int rows) {
  WholePicture out;
  out.width = render::WIDTH;
  out.height = rows * CELL_LINES;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0xFF000000u);
  pc::VgaState vga;
  vga.reset_mode3();
  vga.crtc[pc::CRTC_CURSOR_START] |= 0x20;  // the viewer hides the cursor
  // Screen after screen; the last one ends on the last row. The renderer draws each over the
  // one before, as it would a scrolled screen.
  render::Renderer renderer;
  for (int top = 0; top < rows; top += pc::SCREEN_ROWS) {
    const int first = std::max(0, std::min(top, rows - pc::SCREEN_ROWS));
    for (int r = 0; r < pc::SCREEN_ROWS; ++r)
      for (int c = 0; c < pc::SCREEN_COLUMNS; ++c) {
        const std::size_t i = static_cast<std::size_t>(first + r) * pc::SCREEN_COLUMNS + c;
        vga.text[static_cast<std::size_t>(r) * pc::SCREEN_COLUMNS + c] =
            first + r < rows && i < cells.size() ? cells[i] : 0;
      }
    renderer.render(pc::Frame{SHOWN_FRAME, &vga});
    const int lines = std::min(rows - first, pc::SCREEN_ROWS) * CELL_LINES;
    std::memcpy(out.pixels.data() + static_cast<std::size_t>(first) * CELL_LINES * out.width,
                renderer.image().data(), static_cast<std::size_t>(lines) * out.width * sizeof(std::uint32_t));
  }
  return out;
}

}  // namespace render
