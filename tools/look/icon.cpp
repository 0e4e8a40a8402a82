/*
 * Renders the rows of the icon's cut at full screen width, then crops the columns and scales to a
 * square in one step. The scaling averages areas: weights are worked out once for each axis, and
 * every output pixel sums the source pixels it covers, channel by channel.
 */
#include "tools/look/icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "content/pictures.h"
#include "pc/vga_state.h"
#include "render/render.h"
#include "render/whole_picture.h"

namespace look {

namespace {

// How much of source pixel i (of n) falls in output pixel o (of m), as a share of o: the
// weights of one axis, so the 2-D average is a product of two of these.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

// With n = 5 and m = 2 the step is 2.5: output 0 weighs pixels 0, 1, 2 by 0.4, 0.4, 0.2, and
// output 1 starts at pixel 2 with 0.2, 0.4, 0.4.
std::vector<Span> spans(int n, int m) {
  std::vector<Span> out(static_cast<std::size_t>(m));
  const double step = static_cast<double>(n) / m;
  for (int o = 0; o < m; ++o) {
    const double a = o * step, b = (o + 1) * step;
    Span& s = out[static_cast<std::size_t>(o)];
    s.first = static_cast<int>(std::floor(a));
    // The test against n keeps a rounded-up end from reaching past the last source pixel.
    for (int i = s.first; i < n && i < b; ++i)
      s.weights.push_back((std::min<double>(i + 1, b) - std::max<double>(i, a)) / step);
  }
  return out;
}

}  // namespace

// The rectangle must lie inside the source, as the pixel index is not checked here.
IconImage scale_area(const IconImage& source, int x, int y, int w, int h, int width, int height) {
  IconImage out{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  const auto across = spans(w, width), down = spans(h, height);
  for (int oy = 0; oy < height; ++oy)
    for (int ox = 0; ox < width; ++ox) {
      std::array<double, 3> sum{};
      const Span& sy = down[static_cast<std::size_t>(oy)];
      const Span& sx = across[static_cast<std::size_t>(ox)];
      for (std::size_t j = 0; j < sy.weights.size(); ++j)
        for (std::size_t i = 0; i < sx.weights.size(); ++i) {
          const std::uint32_t px =
              source.pixels[static_cast<std::size_t>(y + sy.first + static_cast<int>(j)) * source.width +
                            static_cast<std::size_t>(x + sx.first + static_cast<int>(i))];
          const double weight = sy.weights[j] * sx.weights[i];
          for (int c = 0; c < 3; ++c)
            sum[static_cast<std::size_t>(c)] += weight * ((px >> (16 - 8 * c)) & 0xFF);
        }
      // The result is opaque whatever the source's top byte holds; only the three colour channels
      // are averaged.
      std::uint32_t px = 0xFF000000;
      for (int c = 0; c < 3; ++c)
        px |= static_cast<std::uint32_t>(std::clamp(std::lround(sum[static_cast<std::size_t>(c)]), 0L, 255L))
              << (16 - 8 * c);
      out.pixels[static_cast<std::size_t>(oy) * width + static_cast<std::size_t>(ox)] = px;
    }
  return out;
}

IconImage icon(int size) {
  const std::span<const TextCell> lotus = picture_blocks.block_art_3;
  // Skipping the rows above the cut makes its first row pixel row 0, hence the y of 0 passed to
  // scale_area.
  render::WholePicture cut = render::render_whole(
      lotus.subspan(static_cast<std::size_t>(ICON_CUT.row) * pc::SCREEN_COLUMNS), ICON_CUT.rows);
  const IconImage rows{cut.width, cut.height, std::move(cut.pixels)};
  constexpr int cell_w = render::WIDTH / pc::SCREEN_COLUMNS, cell_h = render::HEIGHT / pc::SCREEN_ROWS;
  return scale_area(rows, ICON_CUT.column * cell_w, 0, ICON_CUT.columns * cell_w, ICON_CUT.rows * cell_h,
                    size, size);
}

}  // namespace look
