/*
 * Encodes a pixel rectangle in two stages: each pixel becomes a palette index, then the image is
 * written in bands of six rows, with one pass over the band for each colour in it. The index is
 * also the colour register number in the output. `left` and `top` only put unset pixels before the
 * rectangle, so the index and grid buffers cover the rectangle alone.
 */
#include "host/terminal/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

namespace host::terminal {
namespace {

constexpr std::size_t MAX_COLOURS = SIXEL_COLOURS;

// Rounds 0..255 to the nearest percent: 128 gives 12927 / 255 = 50, 255 gives 100.
int percent(std::uint32_t level) { return static_cast<int>((level * 100 + 127) / 255); }

std::size_t nearest(const std::vector<std::uint32_t>& palette, std::uint32_t rgb) {
  std::size_t best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
      const long c =
          static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((palette[i] >> shift) & 0xFF);
      d += c * c;
    }
    if (d < best_distance) best_distance = d, best = i;
  }
  return best;
}

void put_run(std::string& out, char sixel, int count) {
  // A counted run takes at least three characters, so it is shorter only from four on. A count of
  // 0 writes nothing, which the skip to a colour's first column relies on.
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

// The percentages are digits in base 101, so different triples never collide; white gives 1030300,
// the largest.
std::uint32_t sixel_colour(std::uint32_t rgb) {
  return static_cast<std::uint32_t>((percent((rgb >> 16) & 0xFF) * 101 + percent((rgb >> 8) & 0xFF)) * 101 +
                                    percent(rgb & 0xFF));
}

std::string encode_sixel(const PixelRect& image) { return encode_sixel(image, 0, 0); }

std::string encode_sixel(const PixelRect& image, int left, int top) {
  // Palette indices, in order of first appearance.
  std::vector<std::uint32_t> palette;
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width) *
                                    static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // The top byte must go: the palette output takes red as `palette[i] >> 16` without a mask.
      const std::uint32_t rgb = image.at(x, y) & 0xFFFFFF;
      const std::uint32_t key = sixel_colour(rgb);
      auto found = index_of.find(key);
      std::uint8_t index;
      if (found != index_of.end()) {
        index = found->second;
      } else if (palette.size() < MAX_COLOURS) {
        index = static_cast<std::uint8_t>(palette.size());
        palette.push_back(rgb);
        index_of.emplace(key, index);
      } else {
        index = static_cast<std::uint8_t>(nearest(palette, rgb));
        // Remembered like a real entry, so the search runs once for each surplus colour number.
        index_of.emplace(key, index);
      }
      indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
              static_cast<std::size_t>(x)] = index;
    }
  }

  const int width = left + image.width, height = top + image.height;
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(palette[i] >> 16)) + ';' +
           std::to_string(percent((palette[i] >> 8) & 0xFF)) + ';' +
           std::to_string(percent(palette[i] & 0xFF));
  }

  // Bands of the whole image; the rows above `top` and the columns left of `left` stay unset.
  // One pass over a band sorts its sixels by colour (`grid`, a row of columns a colour), with the
  // columns each colour spans; each colour's pass then starts at its first column.
  const std::size_t w = static_cast<std::size_t>(image.width);
  // Bits are ORed in, so the grid must be all zero when a band starts; each colour's pass clears
  // what it used.
  std::vector<std::uint8_t> grid(palette.size() * w);
  std::array<int, MAX_COLOURS> lo, hi;
  for (int band = 0; band < height; band += 6) {
    // With top = 8, band 0 gets the empty range [0, -2) and writes only its '-'; band 6 gets [0,
    // 4), whose first row lands on bit 2.
    const int first = std::max(band, top) - top;  // the band's image rows [first, last)
    const int last = std::min(band + 6, height) - top;
    lo.fill(image.width);
    hi.fill(-1);
    for (int y = first; y < last; ++y) {
      const std::uint8_t bit = static_cast<std::uint8_t>(1U << (y + top - band));
      const std::uint8_t* row = indices.data() + static_cast<std::size_t>(y) * w;
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t c = row[x];
        grid[c * w + static_cast<std::size_t>(x)] |= bit;
        lo[c] = std::min(lo[c], x);
        hi[c] = std::max(hi[c], x);
      }
    }
    bool first_pass = true;
    for (std::size_t colour = 0; colour < palette.size(); ++colour) {
      if (hi[colour] < 0) continue;
      std::uint8_t* bits = grid.data() + colour * w;
      if (!first_pass) out += '$';  // back to the band's start for the next colour
      first_pass = false;
      out += '#' + std::to_string(colour);
      // '?' is the sixel with no bits set, so it moves right without drawing.
      put_run(out, '?', left + lo[colour]);
      for (int x = lo[colour]; x <= hi[colour];) {
        // Six bits give 0..63, hence the characters '?' to '~'.
        const char sixel = static_cast<char>(63 + bits[x]);
        int run = 1;
        while (x + run <= hi[colour] && bits[x + run] == bits[x]) ++run;
        put_run(out, sixel, run);
        x += run;
      }
      std::fill(bits + lo[colour], bits + hi[colour] + 1, std::uint8_t{0});
    }
    // No '-' after the last band, as it would move the position below the image.
    if (band + 6 < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace host::terminal
