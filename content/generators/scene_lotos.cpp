// "Lotos" by Seerose: a lotus flower on a night pond. The open flower rises from a wide leaf,
// its petals magenta at the base and pink towards the tips around a yellow seed pod; a bud on
// its stem beside it, more leaves afloat, and rings on the dark water spreading from the stem;
// the title and the artist at the bottom left.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/generators/scene_tools.h"
#include "content/generators/scenes.h"

namespace blockgen {

namespace {

constexpr int ROWS = 23;
constexpr int HEIGHT = ROWS * 2;

// A petal: a pointed oval from its base to its tip.
struct Petal {
  double bx, by, tx, ty, width;
  bool front;  // front petals are the lighter ones
};

// Where a point lies on a petal: u from base (0) to tip (1), v across (-1 to 1); nothing if outside.
std::optional<std::pair<double, double>> on_petal(const Petal& p, double x, double y) {
  const double ax = p.tx - p.bx, ay = p.ty - p.by;
  const double len2 = ax * ax + ay * ay;
  const double u = ((x - p.bx) * ax + (y - p.by) * ay) / len2;
  if (u <= 0 || u >= 1) return std::nullopt;
  const double across = ((x - p.bx) * ay - (y - p.by) * ax) / std::sqrt(len2);
  const double half = p.width / 2.0 * std::pow(std::sin(std::numbers::pi * u), 0.7) * (1.15 - 0.3 * u);
  if (std::fabs(across) > half) return std::nullopt;
  return std::make_pair(u, across / half);
}

// The flower from back to front; all petals grow from the top of the leaf under it.
const std::vector<Petal> BACK = {
    {40, 33, 30, 11, 6.0, false}, {40, 33, 50, 11, 6.0, false}, {40, 33, 40, 8, 6.0, false},
    {39, 33, 22, 17, 6.0, false}, {41, 33, 58, 17, 6.0, false},
};
const std::vector<Petal> FRONT = {
    {39, 34, 16, 27, 6.0, true}, {41, 34, 64, 27, 6.0, true}, {39, 34, 30, 18, 6.5, true},
    {41, 34, 50, 18, 6.5, true}, {40, 35, 40, 23, 8.0, true},
};

struct Leaf {
  double x, y, rx, ry, notch;  // centre, radii, direction of the cut (radians)
};
const std::vector<Leaf> LEAVES = {
    {40, 36.5, 15, 3.6, 1.9}, {13, 39, 10, 3.2, 0.6},  {66, 41.5, 11, 3.4, 2.6},
    {60, 31, 6, 1.8, 2.2},    {20, 29, 6.5, 2.0, 1.0},
};

bool in_leaf(const Leaf& l, double x, double y) {
  const double dx = (x - l.x) / l.rx, dy = (y - l.y) / l.ry;
  if (dx * dx + dy * dy > 1.0) return false;
  const double a = std::atan2(dy, dx);
  double off = std::fabs(a - l.notch);
  off = std::min(off, 2 * std::numbers::pi - off);
  return off > 0.22;  // the cut in towards the stem
}

}  // namespace

CellGrid draw_lotos(QuantiseStats& stats) {
  Canvas c(HEIGHT);

  // The pond: black in the distance, deep blue close by, rings spreading from the flower.
  const Ramp water{BLACK, BLUE};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const double dx = (x - 40.0) / 2.8, dy = y - 36.0;
    const double r = std::hypot(dx, dy);
    for (double ring : {6.0, 9.5, 13.5})
      if (std::fabs(r - ring) < 0.42 && dy > -3.0) return Paint::pure(ring < 9 ? CYAN : BLUE);
    return water.at((y - 4.0) / 30.0);
  });
  // Glints of starlight, placed where the other half of their cell comes out as plain water.
  static constexpr int GLINTS[][2] = {{6, 24}, {71, 9}, {11, 28}, {75, 25}, {66, 4}, {9, 3}};
  for (const auto& g : GLINTS) {
    c.keep(g[0], g[1], LIGHT_BLUE);
    c.keep(g[0] + 1, g[1], LIGHT_BLUE);
  }

  // The leaves: plain green with a light rim where the moon catches their upper edge.
  c.paint([&](double x, double y) -> std::optional<Paint> {
    for (const auto& l : LEAVES)
      if (in_leaf(l, x, y)) {
        return Paint::pure(in_leaf(l, x, y - 1.0) ? GREEN : LIGHT_GREEN);
      }
    return std::nullopt;
  });

  // The petals in two plain colours, no shades: back ones magenta with pink tips, front ones
  // pink from a magenta base, each outlined in magenta so that overlapping petals stay apart.
  auto petals = [&](const std::vector<Petal>& set) {
    c.paint([&](double x, double y) -> std::optional<Paint> {
      std::optional<Paint> out;
      for (const auto& p : set)
        if (auto uv = on_petal(p, x, y)) {
          const auto [u, v] = *uv;
          const bool edge = std::fabs(v) > 0.72;
          if (p.front)
            out = Paint::pure(edge || u < 0.3 ? MAGENTA : LIGHT_MAGENTA);
          else
            out = Paint::pure(u > 0.72 && !edge ? LIGHT_MAGENTA : MAGENTA);
        }
      return out;
    });
  };
  petals(BACK);
  // The seed pod in the middle of the flower, with its ring of stamens.
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const double dx = (x - 40.0) / 5.0, dy = (y - 24.0) / 2.0;
    const double r = dx * dx + dy * dy;
    if (r > 1.0) return std::nullopt;
    if (r > 0.6) return Paint::pure(BROWN);
    return Paint::pure(YELLOW);
  });
  petals(FRONT);

  // The bud beside the flower.
  const Petal bud{59, 22, 60, 10, 5.0, false};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    if (auto uv = on_petal(bud, x, y)) return Paint::pure(uv->first > 0.55 ? LIGHT_MAGENTA : MAGENTA);
    return std::nullopt;
  });

  CellGrid cells = quantise_scene(c, stats);
  // The bud's stem down to its leaf, half a cell wide.
  for (int row = 11; row <= 14; ++row) put_half(cells, 59, row, false, GREEN);
  // The signature on the open water at the bottom left.
  put_text(cells, 2, ROWS - 1, "Lotos / Seerose", attribute(LIGHT_MAGENTA, BLUE));
  return cells;
}

}  // namespace blockgen
