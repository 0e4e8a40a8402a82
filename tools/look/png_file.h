// PNG files of square pixels with alpha, for the icons (the pictures' PNGs carry the display's
// 4:3 pixel aspect: render/png.h). Written from render's own PNG pieces (render/png_chunks.h).
#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace look {

struct PixelImage {
  int width = 0, height = 0;
  std::span<const std::uint32_t> pixels;  // 0xAARRGGBB, row after row, top row first
};

// Writes `image` as 8-bit RGBA; the file appears whole or not at all. On failure returns false
// and says why in `error`.
bool write_rgba_png(const std::string& path, const PixelImage& image, std::string& error);

}  // namespace look
