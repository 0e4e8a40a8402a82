/*
 * Draws any run of a picture's rows into one tall image by passing it through the display renderer
 * a screenful at a time and stacking the results. The lookup beside it finds the picture to draw
 * by either of its two names.
 */
#include "content/look/picture_image.h"

#include <algorithm>

#include "pc/vga_state.h"
#include "render/render.h"

namespace look {

RowsImage render_rows(const content::NamedPicture& picture, int top, int count) {
  constexpr int screen_rows = pc::SCREEN_ROWS, columns = pc::SCREEN_COLUMNS, row_pixels = render::HEIGHT / screen_rows;
  const int rows = picture_rows(picture);
  RowsImage out{render::WIDTH, count * row_pixels, {}};
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  render::Renderer renderer;
  pc::VgaState vga;
  vga.reset_mode3();
  vga.crtc[pc::CRTC_CURSOR_START] |= 0x20;  // cursor off
  // One screen at a time, each through the renderer as the display would show it.
  for (int first = 0; first < count; first += screen_rows) {
    for (int r = 0; r < screen_rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // Only the lower end of the picture is checked, so top must not be negative.
        const int row = top + first + r;
        vga.text[static_cast<std::size_t>(r * columns + c)] =
            row < rows ? picture.cells[static_cast<std::size_t>(row * columns + c)] : 0;
      }
    renderer.render(pc::Frame{0, &vga});
    const render::Image& image = renderer.image();
    const int lines = std::min(screen_rows, count - first) * row_pixels;
    std::copy_n(image.begin(), static_cast<std::size_t>(lines) * render::WIDTH,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(first) * row_pixels * render::WIDTH);
  }
  return out;
}

namespace {

bool same_letters(std::string_view a, std::string_view b) {
  const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// The first match in order wins. The pointer leads into the caller's span, so the array behind it
// must outlive the result.
const content::NamedPicture* find_picture(std::span<const content::NamedPicture> pictures, std::string_view name) {
  for (const auto& p : pictures)
    if (same_letters(p.name, name) || same_letters(p.info->label, name)) return &p;
  return nullptr;
}

}  // namespace look
