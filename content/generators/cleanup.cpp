/*
 * Smooths a drawing at two stages: remove_specks works on the pixels of a Canvas, the two shade
 * rules on the LookGrid that looks_of makes from them, so specks have to go before that step to
 * have an effect on the cells. The rules that compare neighbours judge by the state before their
 * first edit, while even_out_shades looks at one cell at a time and needs no copy.
 */
#include "content/generators/cleanup.h"

#include <array>
#include <optional>

namespace blockgen {

int remove_specks(Canvas& canvas) {
  // Decide on the original pixels, then apply, so the rule does not creep along a line.
  struct Change {
    int x, y;
    Paint p;
  };
  std::vector<Change> changes;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < WIDTH; ++x) {
      if (canvas.kept(x, y)) continue;
      std::optional<Paint> around;
      bool uniform = true;
      const std::array<std::pair<int, int>, 4> near = {{{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}};
      for (auto [nx, ny] : near) {
        // At a border only the neighbours inside the canvas vote, so a corner pixel needs just two
        // that agree.
        if (!canvas.contains(nx, ny)) continue;
        if (!around)
          around = canvas.at(nx, ny);
        else if (!(*around == canvas.at(nx, ny)))
          uniform = false;
      }
      if (uniform && around && !(*around == canvas.at(x, y))) changes.push_back({x, y, *around});
    }
  for (const auto& c : changes) canvas.set(c.x, c.y, c.p);
  return static_cast<int>(changes.size());
}

namespace {

bool solid_of_pair(const Look& l, const Look& shade) {
  return l.solid() && (l.top == shade.lo || l.top == shade.hi);
}

}  // namespace

int remove_lone_shades(LookGrid& looks) {
  int changed = 0;
  LookGrid before = looks;
  for (int row = 0; row < looks.rows(); ++row)
    for (int x = 0; x < 80; ++x) {
      const Look& l = before.at(x, row);
      if (!l.shade) continue;
      std::optional<Look> fill;
      // The left and right pair wins over the vertical one; a corner cell has neither pair and
      // stays as it is.
      if (x > 0 && x < 79 && before.at(x - 1, row) == before.at(x + 1, row) &&
          solid_of_pair(before.at(x - 1, row), l))
        fill = before.at(x - 1, row);
      else if (row > 0 && row + 1 < looks.rows() && before.at(x, row - 1) == before.at(x, row + 1) &&
               solid_of_pair(before.at(x, row - 1), l))
        fill = before.at(x, row - 1);
      if (fill) {
        looks.at(x, row) = *fill;
        ++changed;
      }
    }
  return changed;
}

int even_out_shades(LookGrid& looks) {
  int changed = 0;
  for (int row = 0; row < looks.rows(); ++row)
    for (int x = 0; x < 80; ++x) {
      Look& l = looks.at(x, row);
      if (!l.shade) continue;
      const Look before = l;
      // Blue and red at level 2 go to 3, since red can be a background; red and yellow go to 1,
      // which leaves red the majority.
      if (l.level == 2) l.level = can_be_background(l.hi) ? 3 : 1;
      if (l.level == 3 && !can_be_background(l.hi)) l = Look::pixels(l.hi, l.hi);
      changed += !(l == before);
    }
  return changed;
}

}  // namespace blockgen
