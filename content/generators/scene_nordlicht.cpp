// "Nordlicht" by Polarfuchs: an aurora over a snowy mountain lake at night. Green curtains of
// vertical rays with magenta fringes (cyan low on the right) hang in a sky that runs from black
// overhead to deep blue at the horizon; snowy peaks lit from the left stand on a still lake that
// mirrors them, dimmed and crossed by a few ripples; a snowy bank with dark firs frames the front,
// the title and the artist written into its snow.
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
  return 14.5 + 5.5 * std::sin((x - 45.0) * 0.062 + 1.5708) -
         3.0 * std::exp(-std::pow((x - 70.0) / 9.0, 2.0));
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
  // The magenta fringe on top ends crisply against the night: a fade, drawn in cells, would
  // crumble along the ragged tops of the rays.
  if (d - green_top < 2.5 + 1.5 * r) return Paint::pure(MAGENTA);
  return std::nullopt;
}

constexpr int STARS[][2] = {{3, 1},  {11, 3}, {20, 0}, {27, 4}, {36, 1}, {44, 3}, {49, 0},
                            {58, 2}, {64, 0}, {71, 3}, {77, 1}, {7, 7},  {16, 8}, {40, 7}};

// --- The mountains -------------------------------------------------------------------------

struct Point {
  double x, y;
};
// The ridge line from left to right, drawn as straight flanks between these points.
const std::vector<Point> RIDGE = {{0, 28},  {8, 27},  {14, 23}, {21, 18}, {30, 13}, {34, 16}, {37, 15},
                                  {45, 24}, {50, 22}, {57, 16}, {62, 20}, {66, 19}, {73, 25}, {80, 27}};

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
const std::vector<Peak> PEAKS = {{14, 23, 0, 13}, {30, 13, 13, 45}, {57, 16, 45, 62}, {66, 19, 62, 80}};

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

// A fir drawn pixel by pixel: tiers of branches, each a little wider than the one above and
// hanging over the next, on a short trunk. Snow lies along the lit (left) slope of each tier.
struct Tier {
  int top_half, bottom_half, height;  // half widths in pixels at the tier's top and bottom row
};
struct Fir {
  int x, top;  // centre column and tip row
  std::vector<Tier> tiers;
  int trunk;  // rows of trunk below the last tier
};
enum class FirPixel { none, needles, snow };

FirPixel fir_pixel(const Fir& f, int x, int y) {
  int row = f.top;
  int above = -1;  // half width of the row above, -1 above the tip
  for (const auto& t : f.tiers)
    for (int r = 0; r < t.height; ++r, ++row) {
      const int half = t.top_half + (t.bottom_half - t.top_half) * r / std::max(1, t.height - 1);
      if (row != y) {
        above = half;
        continue;
      }
      const int dx = x - f.x;
      if (std::abs(dx) > half) return FirPixel::none;
      // Snow lines the lit slope of each tier: its leftmost pixel in every row but the first,
      // which lies in the shadow of the tier above, and whatever sticks out past the row above.
      const bool lit_edge = dx < 0 && r > 0 && (-dx == half || -dx > above);
      return lit_edge ? FirPixel::snow : FirPixel::needles;
    }
  if (y >= row && y < row + f.trunk && std::abs(x - f.x) <= 1) return FirPixel::needles;
  return FirPixel::none;
}

const std::vector<Fir> FIRS = {
    {7, 14, {{0, 3, 5}, {1, 4, 5}, {2, 5, 6}, {2, 6, 6}, {3, 7, 6}}, 3},
    {17, 30, {{0, 2, 4}, {1, 3, 4}, {1, 4, 4}}, 2},
    {72, 13, {{0, 3, 5}, {1, 4, 6}, {2, 5, 6}, {2, 6, 6}, {3, 7, 7}}, 3},
    {63, 32, {{0, 2, 4}, {1, 3, 4}, {1, 4, 4}}, 1},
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

  // The lake mirrors everything above its shore, dimmed to a few calm tones: the lit snow one
  // light shade over the water's blue, the shaded flanks and the sky near the horizon the
  // water's blue itself, the aurora a faint glow of its colour. Ripple lines cross it, shifting the
  // mirror image by a pixel and breaking the snow's reflection with a line of open water.
  auto dimmed = [](const Paint& p) -> Paint {
    const Colour c = p.nearest();
    if (c == WHITE || c == LIGHT_GREY || (p.lo == WHITE && p.hi == LIGHT_GREY))
      return Paint::mix(BLUE, LIGHT_GREY, 1);
    if (c == LIGHT_BLUE || c == BLUE) return Paint::pure(BLUE);
    if (p.lo == BLACK && p.hi == BLUE) return Paint::pure(p.level >= 2 ? BLUE : BLACK);
    if (c == LIGHT_GREEN || c == GREEN || c == LIGHT_CYAN || c == CYAN) return Paint::mix(BLUE, GREEN, 1);
    if (c == MAGENTA) return Paint::mix(BLUE, MAGENTA, 1);
    return Paint::pure(c);
  };
  // Ripples fill whole text rows, so that a cell never mixes a ripple pixel with the shade.
  static constexpr int RIPPLE_ROWS[] = {SHORE / 2 + 2, SHORE / 2 + 5};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const int py = static_cast<int>(y);
    const int px = static_cast<int>(x);
    if (py < SHORE) return std::nullopt;
    const bool ripple =
        std::find(std::begin(RIPPLE_ROWS), std::end(RIPPLE_ROWS), py / 2) != std::end(RIPPLE_ROWS);
    const int sy = std::max(0, 2 * SHORE - 1 - py);
    const int sx = std::clamp(px + (ripple ? 1 : 0), 0, WIDTH - 1);
    const Paint p = dimmed(above.at(sx, sy));
    const double wave = std::sin(x * 0.23 + py * 0.9);
    if (ripple && p == Paint::mix(BLUE, LIGHT_GREY, 1) && wave > 0.2) return Paint::pure(BLUE);
    if (ripple && p == Paint::pure(BLUE) && wave > 0.75) return Paint::mix(BLUE, LIGHT_GREY, 1);
    return p;
  });

  // The snowy bank in front, lit along its top and blue in its hollows.
  const Ramp snow{WHITE, LIGHT_GREY};
  c.paint([&](double x, double y) -> std::optional<Paint> {
    const double top = bank_top(x);
    if (y < top) return std::nullopt;
    return snow.at((y - top) / 1.5);
  });

  // The firs in front of everything, black with their snow.
  for (const auto& f : FIRS)
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        const FirPixel p = fir_pixel(f, x, y);
        if (p == FirPixel::needles) c.set(x, y, BLACK);
        if (p == FirPixel::snow) c.keep(x, y, WHITE);
      }

  CellGrid shown = quantise_scene(c, stats);
  CellGrid cells(STORED_ROWS);
  for (int row = 0; row < SHOWN_ROWS; ++row)
    for (int x = 0; x < 80; ++x) cells.at(x, row) = shown.at(x, row);

  // The signature, written into the snow of the bank.
  put_text(cells, 29, SHOWN_ROWS - 1, "Nordlicht / Polarfuchs", attribute(BLUE, LIGHT_GREY));

  // Rows 23 to 25 stay blank; the caption below them is never shown by the viewer.
  put_text(cells, 2, 26, "Nordlicht  \xC2\xB7  Polarfuchs  \xC2\xB7  Blockgrafik  \xC2\xB7  velquorinth 1997",
           attribute(LIGHT_GREEN, BLACK));
  put_text(cells, 2, 27,
           "Gr\xC3\xBC\xC3\x9F"
           "e an Kachelwerk, Tintenfisch, Grauwert, Halbblock und Zeilenbruch!",
           attribute(CYAN, BLACK));
  return cells;
}

}  // namespace blockgen
