// A rectangle of 32-bit pixels (0x00RRGGBB) inside a larger canvas, as the pixel encoders take it.
#pragma once
#include <cstdint>
#include <span>

namespace host::terminal {

struct PixelRect {
  std::span<const std::uint32_t> pixels;  // starts at the rectangle's top left pixel
  int width = 0;
  int height = 0;
  int pitch = 0;  // pixels from one row's start to the next

  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
                  static_cast<std::size_t>(x)];
  }
};

}  // namespace host::terminal
