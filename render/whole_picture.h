// A picture rendered whole, at its full height: what the viewer shows of it, row after row,
// in the VGA's start-up colours, through the one renderer (the tutorial's 130 rows: 720x2080).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "render/render.h"

namespace render {

struct WholePicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ImageView view() const { return {pixels, width, height}; }
};

// `cells`: rows of 80 cells (character, attribute); `rows` of them are drawn.
WholePicture render_whole(std::span<const std::uint16_t> cells, int rows);

}  // namespace render
