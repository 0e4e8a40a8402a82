// The VGA text-mode rasteriser: what a VGA in mode 3 shows for a frame, as 720x400 pixels.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "pc/vga_state.h"

namespace render {

inline constexpr int WIDTH = 720;
inline constexpr int HEIGHT = 400;

// Pixels are 0xFFRRGGBB, row after row, top row first.
using Image = std::array<std::uint32_t, WIDTH * HEIGHT>;

// A rectangle of the image; w == 0 is none.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Area&, const Area&) = default;
};

// Pixels of any size, 0xFFRRGGBB, row after row, top row first: pixels.size() == width * height.
struct ImageView {
  std::span<const std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  bool square_pixels = false;  // already 4:3 (render/four_three.h): pHYs 1:1, not the display's 27:20
};

inline ImageView view(const Image& image) { return {image, WIDTH, HEIGHT}; }

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Brings the image up to date with the frame; returns true when any pixel changed.
  bool render(const pc::Frame& frame);
  const Image& image() const;
  // A rectangle holding every pixel the last render() changed: the cells it redrew one by one,
  // or the whole image when it drew everything; none when nothing changed.
  Area changed_area() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
