#include "host/terminal/sixel_encoder.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

namespace host::terminal {
namespace {

constexpr std::size_t MAX_COLOURS = 256;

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

std::string encode_sixel(const PixelRect& image) {
  // Palette indices, in order of first appearance.
  std::vector<std::uint32_t> palette;
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t rgb = image.at(x, y) & 0xFFFFFF;
      auto found = index_of.find(rgb);
      std::uint8_t index;
      if (found != index_of.end()) {
        index = found->second;
      } else if (palette.size() < MAX_COLOURS) {
        index = static_cast<std::uint8_t>(palette.size());
        palette.push_back(rgb);
        index_of.emplace(rgb, index);
      } else {
        index = static_cast<std::uint8_t>(nearest(palette, rgb));
        index_of.emplace(rgb, index);
      }
      indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] =
          index;
    }
  }

  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ';' + std::to_string(image.height);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    out += '#' + std::to_string(i) + ";2;" + std::to_string(percent(palette[i] >> 16)) + ';' +
           std::to_string(percent((palette[i] >> 8) & 0xFF)) + ';' + std::to_string(percent(palette[i] & 0xFF));
  }

  std::vector<std::uint8_t> bits(static_cast<std::size_t>(image.width));
  for (int band = 0; band < image.height; band += 6) {
    const int rows = std::min(6, image.height - band);
    std::array<bool, MAX_COLOURS> present{};
    for (int r = 0; r < rows; ++r)
      for (int x = 0; x < image.width; ++x)
        present[indices[static_cast<std::size_t>(band + r) * static_cast<std::size_t>(image.width) +
                        static_cast<std::size_t>(x)]] = true;
    bool first_pass = true;
    for (std::size_t colour = 0; colour < palette.size(); ++colour) {
      if (!present[colour]) continue;
      int last = -1;  // the last column with a sixel of this colour
      for (int x = 0; x < image.width; ++x) {
        std::uint8_t b = 0;
        for (int r = 0; r < rows; ++r)
          if (indices[static_cast<std::size_t>(band + r) * static_cast<std::size_t>(image.width) +
                      static_cast<std::size_t>(x)] == colour)
            b |= static_cast<std::uint8_t>(1U << r);
        bits[static_cast<std::size_t>(x)] = b;
        if (b != 0) last = x;
      }
      if (!first_pass) out += '$';  // back to the band's start for the next colour
      first_pass = false;
      out += '#' + std::to_string(colour);
      for (int x = 0; x <= last;) {
        const char sixel = static_cast<char>(63 + bits[static_cast<std::size_t>(x)]);
        int run = 1;
        while (x + run <= last && bits[static_cast<std::size_t>(x + run)] == bits[static_cast<std::size_t>(x)]) ++run;
        put_run(out, sixel, run);
        x += run;
      }
    }
    if (band + 6 < image.height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace host::terminal
