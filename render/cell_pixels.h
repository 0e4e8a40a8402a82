// Pixel primitives of the rasteriser: cell lines written four pixels at a time, and the lane
// colours of groups of four cells (36 pixels, nine vectors) for whole-row drawing.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "pc/vga_state.h"

namespace render::pixels {

constexpr int CELL_W = 9;
// Cells drawn together by the full redraw: 36 pixels, nine vectors.
constexpr int GROUP_CELLS = 4;
constexpr int MAX_GROUPS = (pc::SCREEN_COLUMNS + 1 + GROUP_CELLS - 1) / GROUP_CELLS;  // 81 cells when panned

// Four pixels at a time; the compiler maps this to the machine's vector registers.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));

inline Pixels4 load4(const std::uint32_t* p) {
  Pixels4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store4(std::uint32_t* p, Pixels4 v) { std::memcpy(p, &v, sizeof v); }

// For each 8-pixel pattern, two vectors with an all-ones word for each lit pixel, leftmost first.
using ByteTable = std::array<std::array<Pixels4, 2>, 256>;
inline const ByteTable& byte_table() {
  static const ByteTable table = [] {
    ByteTable t{};
    for (int m = 0; m < 256; ++m)
      for (int i = 0; i < 8; ++i) t[m][i / 4][i % 4] = (m >> (7 - i)) & 1 ? 0xFFFFFFFFu : 0u;
    return t;
  }();
  return table;
}

// Writes the nine pixels of a cell line: `mask` bit 8 the leftmost, bit 0 the ninth.
// Returns the bits in which any new pixel differs from the old one.
inline std::uint32_t write_line(std::uint32_t* out, const ByteTable& bytes, unsigned mask, std::uint32_t fg,
                                std::uint32_t bg) {
  const Pixels4 bgv = {bg, bg, bg, bg};
  const std::uint32_t d = fg ^ bg;
  const Pixels4 diff = {d, d, d, d};
  const auto& lit = bytes[mask >> 1];
  const Pixels4 lo = bgv ^ (lit[0] & diff);
  const Pixels4 hi = bgv ^ (lit[1] & diff);
  const Pixels4 changed = (load4(out) ^ lo) | (load4(out + 4) ^ hi);
  store4(out, lo);
  store4(out + 4, hi);
  const std::uint32_t ninth = (mask & 1) ? fg : bg;
  const std::uint32_t changed9 = out[8] ^ ninth;
  out[8] = ninth;
  return changed[0] | changed[1] | changed[2] | changed[3] | changed9;
}

// The same for pixels p0..p1-1 of a line cut by the edge of the screen; `out` takes pixel p0.
inline std::uint32_t write_part(std::uint32_t* out, unsigned mask, std::uint32_t fg, std::uint32_t bg, int p0,
                                int p1) {
  std::uint32_t changed = 0;
  for (int i = p0; i < p1; ++i, ++out) {
    const std::uint32_t px = (mask >> (8 - i)) & 1 ? fg : bg;
    changed |= *out ^ px;
    *out = px;
  }
  return changed;
}

// How one cell looks: its colours and its nine-pixel lines, the cursor included.
struct CellLook {
  std::uint32_t fg, bg;
  const std::uint16_t* masks;
};

// The colours of the 36 lanes of a group of four cells: vectors 0-1 are the first cell,
// 2 has one pixel of the first and three of the second, and so on.
struct GroupColours {
  Pixels4 bg[9], diff[9];
};

inline GroupColours group_colours(const std::array<CellLook, GROUP_CELLS>& k) {
  auto splat = [](std::uint32_t v) { return Pixels4{v, v, v, v}; };
  // Lanes taken from the left cell of a mixed vector: 1, 2 and 3 of its four.
  constexpr Pixels4 left1 = {~0u, 0, 0, 0}, left2 = {~0u, ~0u, 0, 0}, left3 = {~0u, ~0u, ~0u, 0};
  auto mix = [](Pixels4 a, Pixels4 b, Pixels4 left) { return (a & left) | (b & ~left); };
  GroupColours g;
  Pixels4 bg[4], diff[4];
  for (int i = 0; i < 4; ++i) {
    bg[i] = splat(k[i].bg);
    diff[i] = splat(k[i].fg ^ k[i].bg);
  }
  auto fill = [&](Pixels4* out, const Pixels4* v) {
    out[0] = out[1] = v[0];
    out[2] = mix(v[0], v[1], left1);
    out[3] = v[1];
    out[4] = mix(v[1], v[2], left2);
    out[5] = v[2];
    out[6] = mix(v[2], v[3], left3);
    out[7] = out[8] = v[3];
  };
  fill(g.bg, bg);
  fill(g.diff, diff);
  return g;
}

}  // namespace render::pixels
