#include "render/scaler.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// a and b mixed with 0 < weight < 256.
inline std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t w = weight, v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w + 0x008000u) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

}  // namespace

std::vector<Scaler::Tap> Scaler::taps(int out, int source) {
  std::vector<Tap> t(static_cast<std::size_t>(out));
  if (out >= source) {
    // Enlarging: an output pixel covers less than one source pixel. It is that pixel where it
    // lies inside one (every pixel at a whole multiple), else the two it straddles, weighed by
    // how much of each it covers: the sharpest step that still keeps every pixel's share.
    for (int o = 0; o < out; ++o) {
      const long lo = static_cast<long>(o) * source, hi = lo + source;  // in 1/out source pixels
      const int a = static_cast<int>(lo / out), b = static_cast<int>((hi - 1) / out);
      if (a == b) {
        t[static_cast<std::size_t>(o)] = {a, a, 0};
      } else {
        const long in_b = hi - static_cast<long>(b) * out;
        t[static_cast<std::size_t>(o)] = {a, b, static_cast<int>((in_b * 256 + source / 2) / source)};
      }
    }
    return t;
  }
  // Shrinking: a linear step between the two nearest source pixels.
  for (int o = 0; o < out; ++o) {
    const double u = (o + 0.5) * source / out - 0.5;
    const int a = std::clamp(static_cast<int>(std::floor(u)), 0, source - 1);
    const int b = std::min(a + 1, source - 1);
    const int w = a == b ? 0 : static_cast<int>(std::lround((u - std::floor(u)) * 256));
    t[static_cast<std::size_t>(o)] = w == 0 ? Tap{a, a, 0} : w == 256 ? Tap{b, b, 0} : Tap{a, b, w};
  }
  return t;
}

void Scaler::set_target(Rect target) {
  target.w = std::max(target.w, 1);
  target.h = std::max(target.h, 1);
  if (target == target_ && !xs_.empty()) return;
  target_ = target;
  xs_ = taps(target.w, WIDTH);
  ys_ = taps(target.h, HEIGHT);
  row_a_.assign(static_cast<std::size_t>(target.w), 0);
  row_b_.assign(static_cast<std::size_t>(target.w), 0);
  row_mix_.assign(static_cast<std::size_t>(target.w), 0);
}

void Scaler::out_range(const std::vector<Tap>& taps, int lo, int hi, int& first, int& last) {
  // Taps rise with the output: the first whose second pixel reaches lo, up to the last whose
  // first pixel lies below hi.
  const auto n = static_cast<int>(taps.size());
  first = 0;
  while (first < n && taps[static_cast<std::size_t>(first)].b < lo) ++first;
  last = first;
  while (last < n && taps[static_cast<std::size_t>(last)].a < hi) ++last;
}

Rect Scaler::reach(Rect changed) const {
  if (changed.w <= 0 || changed.h <= 0 || xs_.empty()) return {};
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  out_range(xs_, changed.x, changed.x + changed.w, x0, x1);
  out_range(ys_, changed.y, changed.y + changed.h, y0, y1);
  if (x1 <= x0 || y1 <= y0) return {};
  return {target_.x + x0, target_.y + y0, x1 - x0, y1 - y0};
}

void Scaler::scale_row(const Image& image, int source_row, int x0, int x1,
                       std::vector<std::uint32_t>& row) const {
  const std::uint32_t* src = image.data() + static_cast<std::size_t>(source_row) * WIDTH;
  const Tap* taps = xs_.data();
  std::uint32_t* out = row.data();
  for (int x = x0; x < x1; ++x) {
    const Tap& t = taps[x];
    out[x] = t.weight == 0 ? src[t.a] : blend(src[t.a], src[t.b], static_cast<std::uint32_t>(t.weight));
  }
}

Rect Scaler::draw(const Image& image, Rect changed, std::span<std::uint32_t> canvas, int pitch) {
  const Rect out = reach(changed);
  if (out.w == 0) return out;
  const int x0 = out.x - target_.x, x1 = x0 + out.w;
  int row_a = -1, row_b = -1;  // the source rows held in row_a_, row_b_
  for (int y = out.y - target_.y; y < out.y - target_.y + out.h; ++y) {
    const Tap& t = ys_[static_cast<std::size_t>(y)];
    // Source rows are reused across the output rows they cover.
    if (t.a != row_a) {
      if (t.a == row_b) {
        std::swap(row_a_, row_b_);
        std::swap(row_a, row_b);
      } else {
        scale_row(image, t.a, x0, x1, row_a_);
        row_a = t.a;
      }
    }
    const std::uint32_t* line = row_a_.data();
    if (t.weight != 0) {
      if (t.b != row_b) {
        scale_row(image, t.b, x0, x1, row_b_);
        row_b = t.b;
      }
      const std::uint32_t* a = row_a_.data();
      const std::uint32_t* b = row_b_.data();
      std::uint32_t* m = row_mix_.data();
      const auto w = static_cast<std::uint32_t>(t.weight);
      for (int x = x0; x < x1; ++x) m[x] = blend(a[x], b[x], w);
      line = row_mix_.data();
    }
    std::uint32_t* dst = canvas.data() + static_cast<std::size_t>(target_.y + y) * pitch + target_.x;
    std::copy(line + x0, line + x1, dst + x0);
  }
  return out;
}

}  // namespace render
