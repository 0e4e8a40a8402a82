// PNG files of any size, for the tools that render pictures (a whole tall picture, icons).
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace look {

struct PixelImage {
  int width = 0, height = 0;
  std::span<const std::uint32_t> pixels;  // 0xAARRGGBB, row after row, top row first
};

// Writes `image` as 8-bit RGB, or RGBA when `with_alpha`; a failed write leaves no file of its
// own behind. On failure returns false and says why in `error`.
bool write_png_file(const std::string& path, const PixelImage& image, bool with_alpha, std::string& error);

}  // namespace look
