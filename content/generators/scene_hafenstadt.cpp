// "Hafenstadt" by Nebelhorn: a harbour town at dusk. Gabled brick houses and a church spire
// stand black against a sky that burns from night blue down to a yellow horizon, their windows
// lit; a striped lighthouse on the pier, boats at the quay, and the water below mirrors it all,
// the windows drawn out into broken streaks. The title and the artist stand in the night sky.
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/generators/scene_tools.h"
#include "content/generators/scenes.h"

namespace blockgen {

namespace {

constexpr int ROWS = 24;
constexpr int HEIGHT = ROWS * 2;
constexpr int WATER = 33;  // first pixel row of the harbour water
constexpr int QUAY = 31;   // top of the quay wall

struct House {
  int x0, x1;    // walls, inclusive
  int eaves;     // top of the walls
  int roof;      // height of the gable above the eaves
  bool stepped;  // a stepped gable instead of a plain one
  Colour wall;
};
const std::vector<House> HOUSES = {
    {0, 6, 21, 5, false, RED},    {8, 14, 19, 7, true, BLUE},   {16, 20, 22, 4, false, RED},
    {28, 35, 18, 7, true, RED},   {37, 42, 21, 5, false, BLUE}, {44, 51, 20, 6, true, RED},
    {53, 57, 23, 3, false, BLUE},
};

bool in_house(const House& h, double x, double y) {
  if (x < h.x0 || x > h.x1 + 1 || y >= QUAY) return false;
  if (y >= h.eaves) return true;
  const double mid = (h.x0 + h.x1 + 1) / 2.0;
  const double half = (h.x1 + 1 - h.x0) / 2.0;
  const double rise = h.eaves - y;  // height above the eaves
  if (rise > h.roof) return false;
  double reach = half * (1.0 - rise / h.roof);
  if (h.stepped) reach = std::ceil(reach / 1.5) * 1.5;  // steps of a brick gable
  return std::fabs(x - mid) <= reach + 0.01;
}

// The church: a tower with a tall spire between the houses.
bool in_church(double x, double y) {
  if (y >= QUAY) return false;
  if (x >= 22 && x < 27 && y >= 13) return true;                                           // tower
  if (y >= 3 && y < 13 && std::fabs(x - 24.5) <= (y - 3) / 10.0 * 2.5 + 0.3) return true;  // spire
  return false;
}

}  // namespace

CellGrid draw_hafenstadt(QuantiseStats& stats) {
  Canvas c(HEIGHT);

  // The sky: night blue overhead, through red and orange to a yellow horizon.
  const Ramp sky{BLACK, BLUE, RED, BROWN, YELLOW};
  c.paint([&](double, double y) -> std::optional<Paint> {
    if (y >= WATER) return std::nullopt;
    return sky.at(std::pow(y / (WATER - 2.0), 0.85));
  });

  // A crescent moon and the first stars.
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const double a = std::hypot(x - 61.0, y - 6.0);
    const double b = std::hypot(x - 63.2, y - 5.0);
    if (a < 4.6 && b > 4.0) return Paint::pure(YELLOW);
    return std::nullopt;
  });
  static constexpr int STARS[][2] = {{5, 2}, {14, 4}, {33, 1}, {41, 5}, {52, 2}, {77, 3}, {58, 8}, {71, 1}};
  for (const auto& s : STARS) c.keep(s[0], s[1], s[0] % 2 ? WHITE : LIGHT_GREY);

  // The town: black roofs and church against the sky, brick and blue walls, lit windows.
  c.paint([&](double x, double y) -> std::optional<Paint> {
    if (in_church(x, y)) return Paint::pure(BLACK);
    for (const auto& h : HOUSES)
      if (in_house(h, x, y)) return Paint::pure(y < h.eaves ? BLACK : h.wall);
    return std::nullopt;
  });
  // Windows: two pixels tall, in rows four pixels apart; most are lit.
  for (const auto& h : HOUSES)
    for (int y = h.eaves + 2; y + 1 < QUAY - 1; y += 4)
      for (int x = h.x0 + 1; x < h.x1; x += 2) {
        const bool lit = hash01(x, y, 7) < 0.7;
        const Colour unlit = BLACK;
        c.keep(x, y, lit ? YELLOW : unlit);
        c.keep(x, y + 1, lit ? YELLOW : unlit);
      }
  for (int y : {15, 21, 25}) {  // the church tower's windows
    c.keep(24, y, y == 15 ? BROWN : YELLOW);
    c.keep(24, y + 1, y == 15 ? BROWN : YELLOW);
  }

  // The quay wall along the town, the pier out to the lighthouse.
  c.fill_rect(0, QUAY, 59, QUAY, Paint::pure(LIGHT_GREY));
  c.fill_rect(0, QUAY + 1, 59, WATER - 1, Paint::pure(DARK_GREY));
  c.fill_rect(64, QUAY, 76, QUAY, Paint::pure(LIGHT_GREY));
  c.fill_rect(64, QUAY + 1, 76, WATER - 1, Paint::pure(DARK_GREY));

  // The lighthouse: red and white bands, a black gallery, the lamp.
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const double half = 1.6 + (y - 12.0) * 0.06;
    if (y >= 12 && y < QUAY && std::fabs(x - 70.0) <= half)
      return Paint::pure((static_cast<int>(y) - 12) / 3 % 2 ? WHITE : RED);
    if (y >= 10 && y < 12 && std::fabs(x - 70.0) <= 2.6) return Paint::pure(BLACK);
    if (y >= 8 && y < 10 && std::fabs(x - 70.0) <= 1.1) return Paint::pure(YELLOW);
    if (y >= 7 && y < 8 && std::fabs(x - 70.0) <= 1.1) return Paint::pure(BLACK);
    return std::nullopt;
  });

  // A fishing boat at the quay: a dark hull with a red stripe, a white wheelhouse.
  const std::vector<std::pair<double, double>> hull = {{31, 32}, {49, 32}, {47, 36}, {33, 36}};
  c.fill_rect(37, 28, 42, 31, Paint::pure(WHITE));
  c.keep(38, 29, YELLOW);
  c.keep(40, 29, YELLOW);
  c.fill_rect(37, 28, 42, 28, Paint::pure(BLACK));

  // The water mirrors the town and the sky, darker, the lit windows drawn out into streaks.
  static constexpr Colour MIRROR[16] = {BLACK, BLACK, GREEN, CYAN, BLUE, MAGENTA, RED,   BLUE,
                                        BLACK, BLUE,  GREEN, CYAN, RED,  MAGENTA, BROWN, LIGHT_GREY};
  const Canvas above = c;
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const int py = static_cast<int>(y);
    if (py < WATER) return std::nullopt;
    const int depth = py - WATER;
    const int ripple = (depth / 2) % 2 ? 1 : -1;
    const int sx = std::clamp(static_cast<int>(x) + (depth > 1 ? ripple : 0), 0, WIDTH - 1);
    const int sy = std::max(0, QUAY - 1 - depth);
    // A lit window shines on for a few rows below its mirror image.
    for (int k = 0; k <= std::min(3, depth / 3); ++k)
      if (above.kept(sx, sy - k) && above.at(sx, sy - k) == Paint::pure(YELLOW))
        return Paint::pure((depth + k) % 3 == 2 ? BROWN : YELLOW);
    // Dark ripple lines across the bright mirror of the horizon.
    if (depth % 4 == 2 && std::sin(x * 0.45 + depth * 1.7) > 0.55) return Paint::pure(BLACK);
    // The town mirrors as one dark blue mass, so the streaks of light carry the water.
    const bool town = in_church(sx + 0.5, sy + 0.5) ||
                      std::any_of(HOUSES.begin(), HOUSES.end(),
                                  [&](const House& h) { return in_house(h, sx + 0.5, sy + 0.5); });
    if (town) return Paint::pure(depth % 4 == 3 ? BLACK : BLUE);
    return map_colours(above.at(sx, sy), MIRROR);
  });

  // The boat's hull lies over its own mirror image.
  c.fill_polygon(hull, Paint::pure(BLACK));
  c.fill_rect(32, 33, 48, 33, Paint::pure(RED));

  CellGrid cells = quantise_scene(c, stats);
  // Masts: half-cell strokes over the sky.
  for (int row = 7; row <= 15; ++row) put_half(cells, 35, row, false, LIGHT_GREY);
  for (int row = 10; row <= 15; ++row) put_half(cells, 45, row, true, LIGHT_GREY);
  // The signature in the night sky at the top left, above the roofs.
  put_text(cells, 2, 0, "Hafenstadt / Nebelhorn", attribute(LIGHT_GREY, BLACK));
  return cells;
}

}  // namespace blockgen
