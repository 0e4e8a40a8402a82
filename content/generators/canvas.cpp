/*
 * Holds the pixel surface the scenes paint on, along with the blending of colours into quarter
 * steps. Drawing calls overwrite earlier ones, so scenes paint from back to front. Pixels set
 * through keep() also carry a mark, which later drawing does not clear.
 */
#include "content/generators/canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace blockgen {

// Collapsing both ends and equal colours to a pure paint lets the defaulted == treat equal paints
// as equal.
Paint Paint::mix(Colour lo, Colour hi, int level) {
  if (level <= 0 || lo == hi) return pure(lo);
  if (level >= 4) return pure(hi);
  return {lo, hi, static_cast<std::uint8_t>(level)};
}

Paint Ramp::at(double t) const {
  if (colours_.size() == 1) return Paint::pure(colours_[0]);
  // Three colours give 8 steps: t = 0.7 rounds to step 6, which is segment 1 at level 2, an even
  // mix of the second and third colours. At t = 1 there is no next colour, so the last one is
  // returned pure.
  const int step = static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * steps()));
  const auto segment = static_cast<std::size_t>(step / 4);
  if (segment + 1 >= colours_.size()) return Paint::pure(colours_.back());
  return Paint::mix(colours_[segment], colours_[segment + 1], step % 4);
}

Canvas::Canvas(int height, Paint fill)
    : height_(height),
      pixels_(static_cast<std::size_t>(height) * WIDTH, fill),
      kept_(static_cast<std::size_t>(height) * WIDTH, false) {
  if (height <= 0) throw std::invalid_argument("canvas height must be positive");
}

void Canvas::set(int x, int y, Paint p) {
  if (contains(x, y)) pixels_[index(x, y)] = p;
}

void Canvas::keep(int x, int y, Colour c) {
  if (!contains(x, y)) return;
  pixels_[index(x, y)] = Paint::pure(c);
  kept_[index(x, y)] = true;
}

void Canvas::paint(const std::function<std::optional<Paint>(double, double)>& shader) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < WIDTH; ++x)
      if (auto p = shader(x + 0.5, y + 0.5)) pixels_[index(x, y)] = *p;
}

void Canvas::fill_polygon(const std::vector<std::pair<double, double>>& points, Paint p) {
  paint([&](double x, double y) -> std::optional<Paint> {
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      // Each edge crossed to the right of the point flips inside. Horizontal edges fail the first
      // test, so the division never sees a zero.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    if (inside) return p;
    return std::nullopt;
  });
}

void Canvas::fill_rect(int x0, int y0, int x1, int y1, Paint p) {
  for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(WIDTH - 1, x1); ++x) pixels_[index(x, y)] = p;
}

double hash01(int a, int b, int salt) {
  std::uint32_t h = static_cast<std::uint32_t>(a) * 0x9E3779B1u ^
                    static_cast<std::uint32_t>(b) * 0x85EBCA77u ^
                    static_cast<std::uint32_t>(salt) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return static_cast<double>(h) / 4294967296.0;
}

}  // namespace blockgen
