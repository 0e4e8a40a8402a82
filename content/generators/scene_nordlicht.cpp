// "Nordlicht" by Polarfuchs: an aurora over a snowy mountain lake at night. Green curtains of
// vertical rays with magenta fringes (cyan low on the right) hang in a sky that runs from black
// overhead to deep blue at the horizon; snowy peaks lit from the left stand on a still lake that
// mirrors them, dimmed and crossed by a few ripples; a snowy bank with dark firs frames the front.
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
constexpr int SHORE = 31;  // first pixel row of the lake

// --- The sky -------------------------------------------------------------------------------

// The aurora's lower edge: a ribbon that dips behind the middle of the range and rises again.
double curtain_edge(double x) {
  return 14.5 + 5.5 * std::sin((x - 45.0) * 0.062 + 1.5708) - 3.0 * std::exp(-std::pow((x - 70.0) / 9.0, 2.0));
}

// Ray strength at a column, 0..1: narrow bright rays over a softer sheet.
double rays(double x) {
  const double a = std::pow(0.5 + 0.5 * std::cos(x * 0.78 + 1.3 * std::sin(x * 0.11)), 3.0);
  const double b = 0.5 + 0.5 * std::sin(x * 0.23 + 0.7);
  return std::clamp(0.35 * b + 0.65 * a, 0.0, 1.0);
}

// The colour of the aurora at a point, or nothing for plain sky.
std::optional<Paint> aurora_at(double x, double y) {
  const double d = curtain_edge(x) - y;  // height above the lower edge
  if (d < 0) return std::nullopt;
  const double r = rays(x);
  const double green_top = 3.0 + 5.0 * r + 1.0 * std::sin(x * 0.09);
  const bool cyan_side = x > 52;
  if (d < 1.2) return Paint::pure(cyan_side && x > 58 ? LIGHT_CYAN : LIGHT_GREEN);
  if (d < 1.2 + 4.0 * r) return Paint::pure(cyan_side && x > 58 && d < 2.4 ? CYAN : LIGHT_GREEN);
  if (d < green_top) return Paint::pure(GREEN);
  const double fringe = d - green_top;  // the magenta fringe, fading into the dark
  if (fringe < 1.5 + r) return Paint::pure(MAGENTA);
  const Ramp fade{MAGENTA, BLACK};
  const double t = (fringe - 1.5 - r) / (2.0 + 2.0 * r);
  if (t >= 1.0) return std::nullopt;
  return fade.at(t);
}

constexpr int STARS[][2] = {{3, 1}, {11, 3}, {20, 0}, {27, 4}, {36, 1}, {44, 3}, {49, 0},
                            {58, 2}, {64, 0}, {71, 3}, {77, 1}, {7, 7}, {16, 8}, {40, 7}};

// --- The mountains -------------------------------------------------------------------------

struct Point {
  double x, y;
};
// The ridge line from left to right, drawn as straight flanks between these points.
const std::vector<Point> RIDGE = {{0, 25},  {7, 21},  {13, 24}, {21, 18}, {30, 13},
                                  {34, 16}, {37, 15}, {45, 24}, {50, 22}, {57, 16},
                                  {62, 20}, {66, 19},  {73, 25}, {80, 27}};

double ridge_at(double x) {
  for (std::size_t i = 1; i < RIDGE.size(); ++i)
    if (x <= RIDGE[i].x) {
      const Point a = RIDGE[i - 1], b = RIDGE[i];
      return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    }
  return RIDGE.back().y;
}

// Each peak owns the columns between its valleys; its crest runs down a little to the right,
// parting the lit (left) flank from the shaded one.
struct Peak {
  double x, y, from, to;
};
const std::vector<Peak> PEAKS = {{7, 21, 0, 13}, {30, 13, 13, 45}, {57, 16, 45, 62}, {66, 19, 62, 80}};

const Peak& peak_over(double x) {
  for (const auto& p : PEAKS)
    if (x < p.to) return p;
  return PEAKS.back();
}

// The dark forest along the foot of the range: a strip at the shore with small firs rising
// from it at irregular steps.
double forest_top(double x) {
  const int col = static_cast<int>(x);
  double top = SHORE - 1.0;
  for (int c = col - 1; c <= col + 1; ++c) {
    if (hash01(c, 7, 9) < 0.55) continue;  // no fir stands here
    const double height = 1.0 + 2.0 * hash01(c, 3, 9);
    top = std::min(top, SHORE - 1.0 - height + 1.6 * std::fabs(x - (c + 0.5)));
  }
  return top;
}

// --- The foreground ------------------------------------------------------------------------

struct Fir {
  double x, top, bottom, width;
  int tiers;
};
// Half the width of a fir at a point of its height: a narrow cone, each tier of branches flaring
// out a little at its lower edge; nothing above its tip or below its foot.
double fir_half(const Fir& f, double y) {
  if (y < f.top || y > f.bottom) return -1;
  const double u = (y - f.top) / (f.bottom - f.top);  // 0 at the tip
  if (u > 0.93) return 0.5;                            // the trunk
  const double t = u / 0.93 * f.tiers - std::floor(u / 0.93 * f.tiers);
  return f.width / 2.0 * (0.10 + 0.90 * u) * (0.55 + 0.45 * t);
}
bool fir_at(const Fir& f, double x, double y) { return std::fabs(x - f.x) <= fir_half(f, y) + 0.15; }

const std::vector<Fir> FIRS = {
    {5.5, 20, 46, 14, 5}, {13.5, 29, 44, 8, 3}, {74.5, 16, 46, 15, 6}, {67.5, 32, 45, 7, 3},
};

double bank_top(double x) {
  const double left = 38.5 + std::pow(x / 30.0, 2.0) * 9.0;
  const double right = 41.0 + std::pow((80.0 - x) / 18.0, 2.0) * 6.0;
  const double front = 42.6 + 0.8 * std::sin(x * 0.15 + 0.5);  // the near shore across the middle
  return std::min({left, right, front});
}

}  // namespace

CellGrid draw_nordlicht(QuantiseStats& stats) {
  Canvas c(HEIGHT);

  // Night sky: black overhead, deepening to blue down at the mountains.
  const Ramp sky{BLACK, BLUE};
  c.paint([&](double, double y) -> std::optional<Paint> { return sky.at((y - 12.0) / 17.0); });

  // Stars, before the aurora so it hides those behind it.
  for (const auto& s : STARS) c.keep(s[0], s[1], (s[0] + s[1]) % 3 ? LIGHT_GREY : WHITE);

  c.paint([&](double x, double y) { return aurora_at(x, y); });

  // The mountains: snow lit from the left (white into light grey), blue on the shaded flanks,
  // the dark forest at their feet.
  const Ramp lit{WHITE, LIGHT_GREY};
  const Ramp shade{LIGHT_BLUE, BLUE};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    if (y >= SHORE || y < ridge_at(x)) return std::nullopt;
    const Peak& p = peak_over(x);
    const double crest = p.x + (y - p.y) * 0.30;
    const double depth = (y - p.y) / (28.0 - p.y);
    if (x < crest) return lit.at(depth * 1.6 - 0.55);
    return shade.at(depth * 0.9 - 0.3);
  });

  // The lake mirrors the snow right below the shore: the thin forest strip is left out of the
  // reflection, so no dark band parts the mountains from their mirror image.
  const Canvas above = c;
  c.paint([&](double x, double y) -> std::optional<Paint> {
    if (y >= SHORE || y < forest_top(x)) return std::nullopt;
    return Paint::pure(BLACK);
  });

  // The lake mirrors everything above its shore, dimmed; a few ripple lines cross it and shift
  // the reflection by a pixel.
  // Each colour one step darker: bright colours to their dark form, dark ones shaded into black.
  auto dim = [](Colour c) -> Paint {
    switch (c) {
      case WHITE: return Paint::mix(BLUE, LIGHT_GREY, 3);
      case LIGHT_GREY: return Paint::mix(BLUE, LIGHT_GREY, 1);
      case LIGHT_BLUE: return Paint::pure(BLUE);
      case LIGHT_GREEN: return Paint::pure(GREEN);
      case LIGHT_CYAN: return Paint::pure(CYAN);
      case GREEN: return Paint::mix(BLACK, GREEN, 2);
      case MAGENTA: return Paint::mix(BLACK, MAGENTA, 1);
      case CYAN: return Paint::mix(BLACK, CYAN, 2);
      default: return Paint::pure(c);
    }
  };
  auto dimmed = [&](const Paint& p) -> Paint {
    if (p.is_pure()) return dim(p.lo);
    if (p.lo == BLACK && p.hi == BLUE) return Paint::mix(BLACK, BLUE, p.level);
    if (p.lo == WHITE && p.hi == LIGHT_GREY) return Paint::mix(BLUE, LIGHT_GREY, 2);
    if (p.lo == LIGHT_BLUE && p.hi == BLUE) return Paint::pure(BLUE);
    return dim(p.nearest());
  };
  static constexpr int RIPPLES[] = {SHORE + 3, SHORE + 6, SHORE + 9, SHORE + 12};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const int py = static_cast<int>(y);
    const int px = static_cast<int>(x);
    if (py < SHORE) return std::nullopt;
    const bool ripple = std::find(std::begin(RIPPLES), std::end(RIPPLES), py) != std::end(RIPPLES);
    const int sy = std::max(0, 2 * SHORE - 1 - py);
    const int sx = std::clamp(px + (ripple ? 1 : 0), 0, WIDTH - 1);
    const Paint p = dimmed(above.at(sx, sy));
    if (ripple) {
      const double dash = std::sin(x * 0.19 + py * 1.7) + 0.6 * std::sin(x * 0.47 + py);
      if (dash > 0.55 && p.nearest() == BLACK) return Paint::pure(BLUE);
      if (dash > 0.55 && p.nearest() == BLUE) return Paint::pure(LIGHT_BLUE);
    }
    return p;
  });

  // The snowy bank in front, lit along its top and blue in its hollows.
  const Ramp snow{WHITE, LIGHT_GREY, LIGHT_BLUE, BLUE};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const double top = bank_top(x);
    if (y < top) return std::nullopt;
    return snow.at((y - top) / 7.0 + (x > 40 ? 0.2 : 0.0));
  });

  // Dark firs with snow on the upper edge of each tier.
  c.paint([&](double x, double y) -> std::optional<Paint> {
    for (const auto& f : FIRS)
      if (fir_at(f, x, y)) {
        // Snow on the tips of the branches, lit from the left.
        const bool edge = !fir_at(f, x, y - 1.0) && y > f.top + 2 && x < f.x - fir_half(f, y) * 0.45;
        return Paint::pure(edge ? WHITE : BLACK);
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
