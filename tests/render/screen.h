// A VGA in mode 3 for render tests: a blank 0x07 screen with the cursor switched off, and
// helpers to place cells and to look at pixels.
#pragma once
#include <cstdint>
#include <memory>

#include "pc/vga_state.h"
#include "render/render.h"

namespace render_test {

// Frame numbers in the two halves of the blink period.
inline constexpr std::uint64_t BLINK_HIDDEN_FRAME = 0;
inline constexpr std::uint64_t BLINK_SHOWN_FRAME = 16;

// Pixels as the display shows them.
inline constexpr std::uint32_t BLACK = 0xFF000000;
inline constexpr std::uint32_t BLUE = 0xFF0000AA;
inline constexpr std::uint32_t RED = 0xFFAA0000;
inline constexpr std::uint32_t MAGENTA = 0xFFAA00AA;
inline constexpr std::uint32_t LIGHT_GREY = 0xFFAAAAAA;
inline constexpr std::uint32_t YELLOW = 0xFFFFFF55;
inline constexpr std::uint32_t WHITE = 0xFFFFFFFF;

struct Screen {
  pc::VgaState vga;

  Screen() {
    vga.reset_mode3();
    vga.crtc[pc::CRTC_CURSOR_START] = 0x20;
  }
  // Row 25 is the row below the screen.
  void put(int row, int col, std::uint8_t code, std::uint8_t attr) {
    vga.text[row * pc::SCREEN_COLUMNS + col] = static_cast<std::uint16_t>(attr << 8 | code);
  }
  void fill_row(int row, std::uint8_t code, std::uint8_t attr) {
    for (int c = 0; c < pc::SCREEN_COLUMNS; ++c) put(row, c, code, attr);
  }
  pc::Frame frame(std::uint64_t number = BLINK_SHOWN_FRAME) const { return {number, &vga}; }

  // The image a renderer that has seen no earlier frame draws.
  std::unique_ptr<render::Image> fresh(std::uint64_t number = BLINK_SHOWN_FRAME) const {
    render::Renderer renderer;
    renderer.render(frame(number));
    return std::make_unique<render::Image>(renderer.image());
  }
};

inline std::uint32_t pixel(const render::Image& image, int x, int y) {
  return image[static_cast<std::size_t>(y) * render::WIDTH + x];
}

}  // namespace render_test
