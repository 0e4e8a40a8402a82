// A picture drawn in pixels: 80 columns, two pixels a text row, each pixel one of the sixteen
// colours or a shade between two neighbouring colours of a ramp.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "content/generators/palette.h"

namespace blockgen {

inline constexpr int WIDTH = 80;

// A pixel's paint: `level` quarters of `hi` over `lo` (0 = pure lo, 4 = pure hi). Pure paints are
// kept normalised with level 0 and hi == lo.
struct Paint {
  Colour lo = BLACK;
  Colour hi = BLACK;
  std::uint8_t level = 0;

  static constexpr Paint pure(Colour c) { return {c, c, 0}; }
  static Paint mix(Colour lo, Colour hi, int level);
  bool is_pure() const { return level == 0; }
  // The pure colour nearest to the paint: lo up to half, hi beyond.
  Colour nearest() const { return level <= 2 ? lo : hi; }
  friend bool operator==(const Paint&, const Paint&) = default;
};

// Colours from dark to bright (or along any path); neighbours in the list are shaded into each
// other with the shade glyphs, so each neighbouring pair should hold one background colour.
class Ramp {
 public:
  Ramp(std::initializer_list<Colour> colours) : colours_(colours) {}
  // The paint at position t in [0, 1]: quantised to quarter steps between neighbours.
  Paint at(double t) const;
  int steps() const { return (static_cast<int>(colours_.size()) - 1) * 4; }

 private:
  std::vector<Colour> colours_;
};

class Canvas {
 public:
  explicit Canvas(int height, Paint fill = Paint::pure(BLACK));

  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && x < WIDTH && y >= 0 && y < height_; }
  const Paint& at(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, Paint p);
  void set(int x, int y, Colour c) { set(x, y, Paint::pure(c)); }
  // A pixel marked as kept is a deliberate detail (a star, a window): the speck cleanup leaves it.
  void keep(int x, int y, Colour c);
  bool kept(int x, int y) const { return kept_[index(x, y)]; }

  // Calls `shader` with each pixel's centre (x + 0.5, y + 0.5); a paint it returns replaces the
  // pixel, nothing leaves it as it is.
  void paint(const std::function<std::optional<Paint>(double x, double y)>& shader);
  // Fills the polygon (pixel centres inside, even-odd rule).
  void fill_polygon(const std::vector<std::pair<double, double>>& points, Paint p);
  void fill_rect(int x0, int y0, int x1, int y1, Paint p);  // inclusive corners, clipped

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * WIDTH + x; }
  int height_;
  std::vector<Paint> pixels_;
  std::vector<bool> kept_;
};

// A small deterministic hash in [0, 1) for scene details that must look irregular but never
// change between runs (which windows are lit, where a star stands).
double hash01(int a, int b, int salt = 0);

}  // namespace blockgen
