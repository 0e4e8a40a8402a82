#include "content/generators/quantise.h"

#include <algorithm>

namespace blockgen {

namespace {

bool bright(Colour c) { return !can_be_background(c); }

Look pure_pair(Colour top, Colour bottom, bool top_kept, bool bottom_kept, QuantiseStats* stats) {
  if (top != bottom && bright(top) && bright(bottom)) {
    if (stats) ++stats->bright_pairs;
    if (bottom_kept && !top_kept)
      top = background_form(top);
    else
      bottom = background_form(bottom);
  }
  return Look::pixels(top, bottom);
}

// Shade of `level` quarters of hi over lo, written with the lower colour number first.
Look normal_shade(Colour lo, Colour hi, int level) {
  if (lo > hi) {
    std::swap(lo, hi);
    level = 4 - level;
  }
  return Look::shaded(lo, hi, level);
}

// Level of a paint measured towards `hi` of the pair (lo, hi), or -1 if it is not on the pair.
int level_on(const Paint& p, Colour lo, Colour hi) {
  if (p.is_pure()) return p.lo == lo ? 0 : p.lo == hi ? 4 : -1;
  if (p.lo == lo && p.hi == hi) return p.level;
  if (p.lo == hi && p.hi == lo) return 4 - p.level;
  return -1;
}

}  // namespace

Look cell_look(Paint top, Paint bottom, bool top_kept, bool bottom_kept, QuantiseStats* stats) {
  if (top.is_pure() && bottom.is_pure()) return pure_pair(top.lo, bottom.lo, top_kept, bottom_kept, stats);
  const Paint& shaded = top.is_pure() ? bottom : top;
  const int a = level_on(top, shaded.lo, shaded.hi);
  const int b = level_on(bottom, shaded.lo, shaded.hi);
  const bool one_pair = a >= 0 && b >= 0;
  const bool drawable = can_be_background(shaded.lo) || can_be_background(shaded.hi);
  if (one_pair && drawable) {
    const int level = (a + b) / 2;
    if (level == 0) return Look::pixels(shaded.lo, shaded.lo);
    if (level == 4) return Look::pixels(shaded.hi, shaded.hi);
    return normal_shade(shaded.lo, shaded.hi, level);
  }
  if (stats) ++stats->broken_shades;
  return pure_pair(top.nearest(), bottom.nearest(), top_kept, bottom_kept, stats);
}

LookGrid looks_of(const Canvas& canvas, QuantiseStats* stats) {
  LookGrid grid(canvas.height() / 2);
  for (int row = 0; row < grid.rows(); ++row)
    for (int x = 0; x < WIDTH; ++x)
      grid.at(x, row) = cell_look(canvas.at(x, 2 * row), canvas.at(x, 2 * row + 1), canvas.kept(x, 2 * row),
                                  canvas.kept(x, 2 * row + 1), stats);
  return grid;
}

std::vector<Cell> renderings(const Look& look) {
  std::vector<Cell> out;
  auto add = [&](std::uint8_t ch, Colour fg, Colour bg) {
    if (!can_be_background(bg)) return;
    const std::uint8_t attr = attribute(fg, bg);
    if (attr == 0) return;
    const Cell cell{ch, attr};
    if (std::find(out.begin(), out.end(), cell) == out.end()) out.push_back(cell);
  };
  if (look.shade) {
    // In a nine-dot cell the ninth column shows the background, so a shade drawn over the
    // colour it covers least (░ on the majority colour) tiles evenly; the other way round every
    // cell carries a stripe of the minor colour. Only where the majority colour cannot be a
    // background is the striped form offered.
    static constexpr std::uint8_t by_quarters[] = {0, LIGHT_SHADE, MEDIUM_SHADE, DARK_SHADE};
    const Colour major = look.level <= 2 ? look.lo : look.hi;
    const Colour minor = look.level <= 2 ? look.hi : look.lo;
    const int minor_quarters = look.level <= 2 ? look.level : 4 - look.level;
    add(by_quarters[minor_quarters], minor, major);
    if (out.empty() || look.level == 2) add(by_quarters[4 - minor_quarters], major, minor);
  } else if (look.top == look.bottom) {
    const Colour c = look.top;
    if (can_be_background(c))
      for (Colour fg = 0; fg < 16; ++fg) add(SPACE, fg, c);
    for (Colour bg = 0; bg < 8; ++bg) add(FULL_BLOCK, c, bg);
  } else {
    add(UPPER_HALF, look.top, look.bottom);
    add(LOWER_HALF, look.bottom, look.top);
  }
  return out;
}

CellGrid render_cells(const LookGrid& looks) {
  CellGrid cells(looks.rows());
  for (int row = 0; row < looks.rows(); ++row) {
    std::vector<std::vector<Cell>> options(80);
    for (int x = 0; x < 80; ++x) options[x] = renderings(looks.at(x, row));
    for (int x = 0; x < 80; ++x) {
      const Cell* best = nullptr;
      int best_score = -1;
      for (std::size_t i = 0; i < options[x].size(); ++i) {
        const Cell& c = options[x][i];
        int score = 0;
        if (x > 0 && cells.at(x - 1, row).attr == c.attr) score += 8;
        if (row > 0 && cells.at(x, row - 1).attr == c.attr) score += 4;
        if (x + 1 < 80 && std::any_of(options[x + 1].begin(), options[x + 1].end(),
                                      [&](const Cell& r) { return r.attr == c.attr; }))
          score += 2;
        if (i == 0) score += 1;
        if (score > best_score) {
          best_score = score;
          best = &c;
        }
      }
      cells.at(x, row) = *best;
    }
  }
  return cells;
}

}  // namespace blockgen
