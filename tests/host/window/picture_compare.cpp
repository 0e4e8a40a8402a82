/*
 * Decides whether two pictures of different sizes show the same text screen by comparing mean
 * colours over a common grid. A screenshot is loaded, cut to its 4:3 area by content_area, then
 * given to compare with the reference and the mask pulse_cells made from the text dump. When a
 * loader returns false, the caller's picture is as it was.
 */
#include "tests/host/window/picture_compare.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/support/files.h"
#include "tests/support/png_file.h"

namespace window_test {

namespace {

// On the 720x400 reference a block is 9x8 pixels, the upper or lower half of a 9x16 cell.
constexpr int GRID_W = 80, GRID_H = 50;

// Mean colour of each grid block of `p`.
std::vector<std::array<int, 3>> block_means(const Picture& p) {
  std::vector<std::array<int, 3>> out(GRID_W * GRID_H);
  for (int by = 0; by < GRID_H; ++by) {
    // Blocks meet without gaps at uneven sizes: of 481 rows, block 0 takes 0 to 8 and block 1
    // takes 9 to 18. The max leaves a block one row when the picture has fewer than 50, which
    // keeps the divisor n above zero.
    const int y0 = by * p.h / GRID_H, y1 = std::max(y0 + 1, (by + 1) * p.h / GRID_H);
    for (int bx = 0; bx < GRID_W; ++bx) {
      const int x0 = bx * p.w / GRID_W, x1 = std::max(x0 + 1, (bx + 1) * p.w / GRID_W);
      long sum[3] = {0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t c = p.at(x, y);
          sum[0] += (c >> 16) & 0xFF;
          sum[1] += (c >> 8) & 0xFF;
          sum[2] += c & 0xFF;
        }
      const long n = static_cast<long>(y1 - y0) * (x1 - x0);
      out[by * GRID_W + bx] = {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                               static_cast<int>(sum[2] / n)};
    }
  }
  return out;
}

}  // namespace

// Bit 7 is masked off the background, so 0x50 and 0xD0 both mark a cell. Cells past the end of a
// short dump stay unmarked.
PulseMask pulse_cells(const std::vector<std::uint8_t>& dump) {
  PulseMask mask(80 * 25, false);
  for (std::size_t i = 0; i < mask.size() && 2 * i + 1 < dump.size(); ++i) {
    const std::uint8_t attr = dump[2 * i + 1];
    mask[i] = (attr & 0x0F) == 5 || ((attr >> 4) & 0x07) == 5;
  }
  return mask;
}

Verdict compare(const Picture& shown, const Picture& reference, const PulseMask& pulse, int tolerance) {
  const auto a = block_means(shown), b = block_means(reference);
  Verdict v;
  for (int by = 0; by < GRID_H; ++by) {
    for (int bx = 0; bx < GRID_W; ++bx) {
      // A block is half a cell high and, at 80 blocks across, one cell wide.
      const bool in_pulse = !pulse.empty() && pulse[(by / 2) * 80 + bx];
      int worst = 0;
      // Channel 0 is red, so a pulse cell is judged from green on.
      for (int ch = in_pulse ? 1 : 0; ch < 3; ++ch)
        worst = std::max(worst, std::abs(a[by * GRID_W + bx][ch] - b[by * GRID_W + bx][ch]));
      if (worst > v.worst) v.worst = worst;
      if (worst > tolerance) {
        if (v.bad_blocks == 0)
          v.where = "cell column " + std::to_string(bx) + ", half-row " + std::to_string(by);
        ++v.bad_blocks;
      }
    }
  }
  return v;
}

// A spare pixel goes to the right or bottom: 1001x750 gives 1000x750 at x 0. A window with a zero
// side gives an empty picture.
Picture content_area(const Picture& window) {
  int w = window.w, h = window.h;
  if (static_cast<long>(w) * 3 >= static_cast<long>(h) * 4) {
    w = h * 4 / 3;
  } else {
    h = w * 3 / 4;
  }
  const int x0 = (window.w - w) / 2, y0 = (window.h - h) / 2;
  Picture out{w, h, {}};
  out.px.reserve(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.px.push_back(window.at(x0 + x, y0 + y));
  return out;
}

bool read_png(const std::string& path, Picture& out, std::string& error) {
  try {
    auto png = testing_support::read_png(path);
    out = Picture{png.width, png.height, std::move(png.pixels)};
    return true;
  } catch (const std::runtime_error& e) {
    error = e.what();
    return false;
  }
}

// XWD: a header of 25 big-endian 32-bit fields, the window name, the colour map, then pixels.
bool read_xwd(const std::string& path, Picture& out, std::string& error) {
  const std::string bytes = testing_support::read_file(path);
  const std::vector<unsigned char> d(bytes.begin(), bytes.end());
  // Indexes without a bounds check, so it may be called only after the size test below.
  auto field = [&](int i) -> std::uint32_t {
    const std::size_t o = static_cast<std::size_t>(i) * 4;
    return std::uint32_t{d[o]} << 24 | std::uint32_t{d[o + 1]} << 16 | std::uint32_t{d[o + 2]} << 8 |
           d[o + 3];
  };
  if (d.size() < 100) {
    error = path + ": not an XWD file";
    return false;
  }
  const std::uint32_t header = field(0), format = field(2), width = field(4), height = field(5);
  const std::uint32_t byte_order = field(7), bpp = field(11), line = field(12), ncolors = field(19);
  const std::uint32_t rmask = field(14), gmask = field(15), bmask = field(16);
  // The header's own size already includes the window name; only the colour map, 12 bytes an
  // entry, lies between it and the pixels.
  const std::size_t start = header + static_cast<std::size_t>(ncolors) * 12;
  if (format != 2 || bpp != 32 || rmask != 0xFF0000 || gmask != 0xFF00 || bmask != 0xFF ||
      start + static_cast<std::size_t>(line) * height > d.size()) {
    error = path + ": unexpected XWD layout (want 32-bit TrueColor)";
    return false;
  }
  out.w = static_cast<int>(width);
  out.h = static_cast<int>(height);
  out.px.resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = d.data() + start + static_cast<std::size_t>(y) * line + x * 4;
      // Byte order 0 is least significant first: 33 22 11 00 reads as 0x00112233, stored as
      // 0xFF112233.
      const std::uint32_t v =
          byte_order == 0
              ? (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0])
              : (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]);
      out.px[static_cast<std::size_t>(y) * width + x] = 0xFF000000 | (v & 0xFFFFFF);
    }
  return true;
}

}  // namespace window_test
