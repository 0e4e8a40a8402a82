// The 720x400 picture scaled onto a 32-bit canvas, each axis on its own: enlarged, an output
// pixel is the source pixel it lies in (so whole multiples are exact nearest-neighbour), and only
// one that straddles two source pixels mixes them by how much of each it covers; shrunk, a
// linear step. Edges stay crisp at any size. Only the part of the output that a changed source
// rectangle reaches is drawn.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "render/render.h"

namespace render {

// A rectangle of the output canvas, as Area is one of the image.
using Rect = Area;

class Scaler {
 public:
  // The picture fills `target` (a rectangle of the canvas, at least 1x1).
  void set_target(Rect target);
  Rect target() const { return target_; }

  // The canvas pixels (relative to the canvas, inside the target) that depend on the source
  // pixels in `changed`; none when `changed` is empty.
  Rect reach(Rect changed) const;

  // Draws the output pixels that depend on `changed` into `canvas` (`pitch` pixels a row, large
  // enough for the target); returns the canvas rectangle drawn.
  Rect draw(const Image& image, Rect changed, std::span<std::uint32_t> canvas, int pitch);

 private:
  // For one output pixel on an axis: the two source pixels it lies between and the second's
  // weight out of 256 (0 where both are the same pixel).
  struct Tap {
    int a, b, weight;
  };
  static std::vector<Tap> taps(int out, int source);
  // The output range [first, last) whose taps touch source pixels [lo, hi).
  static void out_range(const std::vector<Tap>& taps, int lo, int hi, int& first, int& last);
  void scale_row(const Image& image, int source_row, int x0, int x1, std::vector<std::uint32_t>& row) const;

  Rect target_{};
  std::vector<Tap> xs_, ys_;
  std::vector<std::uint32_t> row_a_, row_b_, row_mix_;
};

}  // namespace render
