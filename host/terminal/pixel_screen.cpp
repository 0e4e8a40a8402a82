#include "host/terminal/pixel_screen.h"

#include <span>

#include "host/terminal/kitty_graphics.h"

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
  const render::Area source = whole_ ? render::Area{0, 0, render::WIDTH, render::HEIGHT} : renderer_.changed_area();
  if (source.w == 0) return;
  const render::Area drawn = scaler_.draw(renderer_.image(), source, canvas_, area_.area_width);
  if (whole_) {
    // A picture shown before (at another place or size) goes first: one picture at a time.
    if (shown_) out += removal();
    shown_ = true;
    // Placed at the top left cell with the cursor kept where the text layer left it.
    out += "\x1b" "7\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    out += kitty_show(IMAGE_ID, rect({0, 0, area_.area_width, area_.area_height}), 80, 25);
    out += "\x1b" "8";
    whole_ = false;
  } else if (drawn.w > 0 && drawn.h > 0) {
    out += kitty_update(IMAGE_ID, rect(drawn), drawn.x, drawn.y);
  }
}

std::string PixelScreen::removal() { return kitty_remove(IMAGE_ID); }

}  // namespace host::terminal
