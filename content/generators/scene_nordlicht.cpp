// "Nordlicht" by Polarfuchs: an aurora over a snowy mountain lake. Green curtains with magenta
// fringes and a fainter cyan arc over a range of snowy peaks, mirrored in the still lake; a snowy
// bank with firs frames the lower left, a tall fir the right edge.
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/scene_tools.h"
#include "content/generators/scenes.h"

namespace blockgen {

namespace {

constexpr int SHOWN_ROWS = 23;
constexpr int STORED_ROWS = 28;
constexpr int HEIGHT = SHOWN_ROWS * 2;
constexpr int SHORE = 28;  // first pixel row of the lake

struct Peak {
  double x, y, left, right;  // apex and the slope of each flank (pixels down per pixel across)
};
const std::vector<Peak> PEAKS = {
    {4, 21, 0.45, 0.55},  {25, 12, 0.50, 0.42}, {44, 18, 0.55, 0.50},
    {60, 15, 0.48, 0.60}, {80, 20, 0.50, 0.40},
};

// The ridge: the highest flank over each column, with a little ruggedness along it.
struct Ridge {
  double y;
  const Peak* peak;
};
Ridge ridge_at(double x) {
  Ridge best{1e9, nullptr};
  for (const auto& p : PEAKS) {
    const double y = p.y + (x < p.x ? (p.x - x) * p.left : (x - p.x) * p.right);
    if (y < best.y) best = {y, &p};
  }
  best.y += 0.6 * std::sin(x * 1.1) * std::min(1.0, (best.y - best.peak->y) / 4.0);
  return best;
}

// The snow line, with the tops of small firs cut into it.
double tree_line(double x) {
  const double saw = std::fabs(std::fmod(x, 3.0) - 1.5);  // 0 at a fir top, 1.5 between
  return 22.5 + 1.2 * std::sin(x * 0.21 + 1.0) + 1.3 * saw;
}

// How bright the aurora is at a point, and which of its two arcs it belongs to.
struct Glow {
  double green = 0, cyan = 0;
};
double curtain_edge(double x) {
  return 9.0 + 5.0 * std::sin((x - 10) * 0.060) + 1.4 * std::sin(x * 0.19 + 0.8);
}
Glow aurora_at(double x, double y) {
  Glow g;
  {
    // The main curtain sweeps from the upper left down behind the middle peaks and up again;
    // bright at its lower edge, its rays fade upwards through green into a magenta fringe.
    const double d = curtain_edge(x) - y;  // height above the lower edge
    const double rays = 0.50 + 0.50 * std::pow(std::cos(x * 0.29 + 1.2 * std::sin(x * 0.07)), 4.0);
    const double reach = (13.0 + 3.0 * std::sin(x * 0.13 + 2.0)) * rays;
    if (d >= 0 && d < reach) g.green = std::pow(1.0 - d / reach, 0.7);
  }
  if (x > 40) {
    // A fainter arc high on the right.
    const double edge = 4.0 + 2.0 * std::sin(x * 0.09 + 1.0);
    const double d = edge - y;
    const double fade = std::min(1.0, (x - 40) / 12.0);
    if (d >= 0 && d < 5) g.cyan = (1.0 - d / 5.0) * 0.95 * fade;
  }
  return g;
}

// A fir: tiers that widen downwards over a short trunk.
struct Fir {
  double x, top, bottom, width;
  int tiers;
};
bool fir_at(const Fir& f, double x, double y) {
  if (y < f.top || y > f.bottom) return false;
  const double u = (y - f.top) / (f.bottom - f.top);  // 0 at the tip
  const double dx = std::fabs(x - f.x);
  if (u > 0.90) return dx < 0.6;  // trunk
  const double k = std::floor(u / 0.90 * f.tiers);
  const double t = u / 0.90 * f.tiers - k;
  const double half = f.width / 2.0 * (0.30 + 0.70 * (k + 1) / f.tiers) * (0.10 + 0.90 * t);
  return dx <= half + 0.1;
}

const std::vector<Fir> FIRS = {
    {8.5, 20, 44, 11, 4}, {15.5, 29, 45, 7, 3}, {74.5, 7, 47, 15, 6}, {67.5, 31, 47, 7, 3},
};

}  // namespace

CellGrid draw_nordlicht(QuantiseStats& stats) {
  Canvas c(HEIGHT);

  // Night sky: black overhead, a deep blue glow down at the mountains.
  const Ramp sky{BLACK, BLUE};
  c.paint([&](double, double y) -> std::optional<Paint> { return sky.at((y - 12.0) / 20.0); });

  // The aurora: green curtains with a magenta fringe, a cyan arc higher up on the right.
  const Ramp green{BLACK, MAGENTA, GREEN, LIGHT_GREEN};
  const Ramp cyan{BLACK, BLUE, CYAN, LIGHT_CYAN};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    if (y >= SHORE) return std::nullopt;
    const Glow g = aurora_at(x, y);
    if (g.green < 0.09 && g.cyan < 0.09) return std::nullopt;
    return g.green >= g.cyan ? green.at(g.green) : cyan.at(g.cyan);
  });

  // Stars where the sky is plain black.
  static constexpr int STARS[][2] = {{3, 1}, {12, 0}, {18, 4}, {33, 0}, {6, 9}, {52, 1}, {38, 12},
                                     {68, 10}, {47, 14}, {61, 11}, {29, 7}, {14, 13}, {79, 13}};
  for (const auto& s : STARS)
    if (c.at(s[0], s[1]).lo == BLACK) c.keep(s[0], s[1], s[0] % 3 ? LIGHT_GREY : WHITE);

  // The mountains: snow lit from the left, blue shade on the right flanks, dark forest below.
  const Ramp lit{WHITE, LIGHT_GREY};
  const Ramp shade{LIGHT_BLUE, BLUE};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    if (y >= SHORE) return std::nullopt;
    const Ridge r = ridge_at(x);
    if (y < r.y) return std::nullopt;
    if (y >= tree_line(x)) return Paint::pure(BLACK);
    const Peak& p = *r.peak;
    const double split = p.x + (y - p.y) * 0.25;  // the crest runs down a little to the right
    const double depth = std::clamp((y - p.y) / (tree_line(x) - p.y), 0.0, 1.0);
    if (x < split) return lit.at(depth * 1.3 - 0.15);
    return shade.at(depth * 1.4 - 0.1);
  });

  // The lake mirrors the mountains and the aurora, darker, broken by faint ripples.
  static constexpr Colour MIRROR[16] = {BLACK, BLUE,      GREEN, CYAN, RED,  MAGENTA, BROWN, BLUE,
                                        BLACK, BLUE,      GREEN, CYAN, RED,  MAGENTA, BROWN, LIGHT_GREY};
  const Canvas above = c;
  c.paint([&](double x, double y) -> std::optional<Paint> {
    if (y < SHORE) return std::nullopt;
    const int py = static_cast<int>(y);
    const int px = static_cast<int>(x);
    if (py == SHORE) return Paint::pure(BLACK);
    // A glint along the shore line.
    if (py == SHORE + 1 && std::sin(x * 0.21) + std::sin(x * 0.53) > 0.2) return Paint::pure(LIGHT_BLUE);
    const int wobble = (py % 2 == 0) ? 0 : (px + py) % 5 == 0 ? 1 : 0;
    const int sy = std::max(0, 2 * SHORE - py);
    const int sx = std::clamp(px + wobble, 0, WIDTH - 1);
    const Paint p = map_colours(above.at(sx, sy), MIRROR);
    // Ripple dashes, longer towards the viewer.
    if (py % 3 == 2 && py > SHORE + 3 && std::sin(x * 0.37 + py * 2.3) > 0.90 - (py - SHORE) * 0.015 &&
        (p == Paint::pure(BLACK) || p == Paint::pure(BLUE)))
      return Paint::pure(LIGHT_BLUE);
    return p;
  });

  // Snowy banks in the lower corners.
  const Ramp snow{WHITE, LIGHT_GREY, BLUE};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const double left = 39.5 + std::pow(x / 26.0, 2.0) * 8.0;
    const double right = 42.5 + std::pow((79.5 - x) / 14.0, 2.0) * 6.0;
    const double top = std::min(left, right);
    if (y < top) return std::nullopt;
    return snow.at((y - top) / 8.0 + (x > 60 ? 0.15 : 0.0));
  });

  // The firs, dark green, with snow along the upper edge of every tier.
  c.paint([&](double x, double y) -> std::optional<Paint> {
    for (const auto& f : FIRS)
      if (fir_at(f, x, y)) {
        const bool edge = !fir_at(f, x, y - 1.0) && y > f.top + 1 && std::fabs(x - f.x) > 0.6;
        return edge ? Paint::pure(WHITE) : Paint::mix(BLACK, GREEN, 2);
      }
    return std::nullopt;
  });

  CellGrid shown = quantise_scene(c, stats);
  CellGrid cells(STORED_ROWS);
  for (int row = 0; row < SHOWN_ROWS; ++row)
    for (int x = 0; x < 80; ++x) cells.at(x, row) = shown.at(x, row);

  // Rows 23 to 25 stay blank; the caption below them is never shown by the viewer.
  put_text(cells, 2, 26, "Nordlicht  \xC2\xB7  Polarfuchs  \xC2\xB7  Blockgrafik  \xC2\xB7  velquorinth 1997",
           attribute(LIGHT_GREEN, BLACK));
  put_text(cells, 2, 27,
           "Gr\xC3\xBC\xC3\x9F" "e an Kachelwerk, Tintenfisch, Grauwert, Halbblock und Zeilenbruch!",
           attribute(CYAN, BLACK));
  return cells;
}

}  // namespace blockgen
