// PNG files of rendered pixels. Every picture PNG written here carries a pHYs chunk (unit
// unknown) with its pixels' aspect: the renderer's own pixels are the 720x400 display's as a
// CRT shows it, 4:3: a pixel is 27/20 as tall as wide, so 27 pixels a unit across and 20 down.
// Viewers that read it show the picture as the monitor did; the pixels themselves stay exact.
// A picture already stretched to 4:3 (render/four_three.h) has square pixels: 1:1.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "render/render.h"

namespace image {

inline constexpr std::uint32_t PHYS_PIXELS_PER_UNIT_X = 27;
inline constexpr std::uint32_t PHYS_PIXELS_PER_UNIT_Y = 20;

using render::ImageView;

// The pHYs values for an image: pixels a unit across, then down.
inline std::uint32_t phys_x(const ImageView& image) {
  return image.square_pixels ? 1 : PHYS_PIXELS_PER_UNIT_X;
}
inline std::uint32_t phys_y(const ImageView& image) {
  return image.square_pixels ? 1 : PHYS_PIXELS_PER_UNIT_Y;
}

// What a PNG holds of the pixels.
enum class PngKind {
  picture,  // opaque, with the display's pixel aspect: 4-bit palette indices for up to 16
            // colours, 8-bit up to 256, else RGB
  rgba,     // square pixels with alpha (0xAARRGGBB), 8-bit RGBA: the icons
};

// Writes the image as a PNG file, which appears whole or not at all (files/staged_file.h); on
// failure returns false and sets `error` to one line naming the path and the cause.
bool write_png(const std::string& path, ImageView image, std::string& error, PngKind kind = PngKind::picture);
bool write_png(const std::string& path, const render::Image& image, std::string& error);

// The same PNG into an open stream, which is left open; on failure `error` says why.
bool encode_png(std::FILE* file, ImageView image, std::string& error, PngKind kind = PngKind::picture);

}  // namespace image
