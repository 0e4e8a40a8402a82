// PNG files of square pixels with or without alpha, for the icons (the pictures' PNGs carry the
// display's 4:3 pixel aspect: render/png.h).
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace look {

struct PixelImage {
  int width = 0, height = 0;
  std::span<const std::uint32_t> pixels;  // 0xAARRGGBB, row after row, top row first
};

// Writes `image` as 8-bit RGB, or RGBA when `with_alpha`; the file appears whole or not at all. On failure returns false and says why in `error`.
bool write_png_file(const std::string& path, const PixelImage& image, bool with_alpha, std::string& error);

}  // namespace look
