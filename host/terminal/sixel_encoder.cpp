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

int percent(std::uint32_t level) { return static_cast<int>((level * 100 + 127) / 255); }

std::size_t nearest(const std::vector<std::uint32_t>& palette, std::uint32_t rgb) {
  std::size_t best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (std::size_t i = 0; i < palette.size(); ++i) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
      const long c = static_cast<long>((rgb >> shift) & 0xFF) - static_cast<long>((palette[i] >> shift) & 0xFF);
      d += c * c;
    }
    if (d < best_distance) best_distance = d, best = i;
  }
  return best;
}

void put_run(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::uint32_t sixel_colour(std::uint32_t rgb) {
  return static_cast<std::uint32_t>((percent((rgb >> 16) & 0xFF) * 101 + percent((rgb >> 8) & 0xFF)) * 101 +
                                    percent(rgb & 0xFF));
}

std::string encode_sixel(const PixelRect& image) { return encode_sixel(image, 0, 0); }

std::string encode_sixel(const PixelRect& image, int left, int top) {
  // Palette indices, in order of first appearance.
  std::vector<std::uint32_t> palette;
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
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
        index_of.emplace(key, index);
      }
      indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] =
          index;
    }
  }

  const int width = left + image.width, height = top + image.height;
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ';' + std::to_string(height);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(palette[i] >> 16)) + ';' +
           std::to_string(percent((palette[i] >> 8) & 0xFF)) + ';' + std::to_string(percent(palette[i] & 0xFF));
  }

  // Bands of the whole image; the rows above `top` and the columns left of `left` stay unset.
  const auto index_at = [&](int y, int x) {
    return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
  };
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(image.width));
  for (int band = 0; band < height; band += 6) {
    const int first = std::max(band, top) - top;  // the band's image rows [first, last)
    const int last = std::min(band + 6, height) - top;
    std::array<bool, MAX_COLOURS> present{};
    for (int y = first; y < last; ++y)
      for (int x = 0; x < image.width; ++x) present[index_at(y, x)] = true;
    bool first_pass = true;
    for (std::size_t colour = 0; colour < palette.size(); ++colour) {
      if (!present[colour]) continue;
      int end = -1;  // the last column with a sixel of this colour
      for (int x = 0; x < image.width; ++x) {
        std::uint8_t b = 0;
        for (int y = first; y < last; ++y)
          if (index_at(y, x) == colour) b |= static_cast<std::uint8_t>(1U << (y + top - band));
        bits[static_cast<std::size_t>(x)] = b;
        if (b != 0) end = x;
      }
      if (!first_pass) out += '$';  // back to the band's start for the next colour
      first_pass = false;
      out += '#' + std::to_string(colour);
      if (left > 0) put_run(out, '?', left);
      for (int x = 0; x <= end;) {
        const char sixel = static_cast<char>(63 + bits[static_cast<std::size_t>(x)]);
        int run = 1;
        while (x + run <= end && bits[static_cast<std::size_t>(x + run)] == bits[static_cast<std::size_t>(x)]) ++run;
        put_run(out, sixel, run);
        x += run;
      }
    }
    if (band + 6 < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace host::terminal
