// Text cells as the pictures hold them, and what a block or shade cell shows.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "content/generators/palette.h"

namespace blockgen {

inline constexpr std::uint8_t LIGHT_SHADE = 0xB0;   // ░ a quarter foreground
inline constexpr std::uint8_t MEDIUM_SHADE = 0xB1;  // ▒ half
inline constexpr std::uint8_t DARK_SHADE = 0xB2;    // ▓ three quarters
inline constexpr std::uint8_t FULL_BLOCK = 0xDB;    // █
inline constexpr std::uint8_t LOWER_HALF = 0xDC;    // ▄
inline constexpr std::uint8_t LEFT_HALF = 0xDD;     // ▌
inline constexpr std::uint8_t RIGHT_HALF = 0xDE;    // ▐
inline constexpr std::uint8_t UPPER_HALF = 0xDF;    // ▀
inline constexpr std::uint8_t SPACE = 0x20;

struct Cell {
  std::uint8_t ch = 0;  // a zero cell (character 0, attribute 0) is the blank outside a drawing
  std::uint8_t attr = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// What a cell shows, in the terms the quantiser works in: two pure pixels (top over bottom), or
// a whole cell shaded with `level` quarters of `hi` over `lo`.
struct Look {
  bool shade = false;
  Colour top = BLACK, bottom = BLACK;  // when !shade
  Colour lo = BLACK, hi = BLACK;       // when shade
  int level = 0;                       // 1..3 when shade

  static Look pixels(Colour top, Colour bottom) { return {false, top, bottom, 0, 0, 0}; }
  static Look shaded(Colour lo, Colour hi, int level) { return {true, 0, 0, lo, hi, level}; }
  bool solid() const { return !shade && top == bottom; }
  friend bool operator==(const Look&, const Look&) = default;
};

// The look of a cell drawn with a space, ░ ▒ ▓ █ ▀ or ▄ (normalised: a shade of one colour over
// itself is solid, ░ on the fg/bg pair is the same look as ▓ with the pair swapped); other
// characters give nothing.
std::optional<Look> look_of_cell(Cell cell);

class CellGrid {
 public:
  explicit CellGrid(int rows) : rows_(rows), cells_(static_cast<std::size_t>(rows) * 80) {}
  int rows() const { return rows_; }
  Cell& at(int x, int row) { return cells_[static_cast<std::size_t>(row) * 80 + x]; }
  const Cell& at(int x, int row) const { return cells_[static_cast<std::size_t>(row) * 80 + x]; }

 private:
  int rows_;
  std::vector<Cell> cells_;
};

}  // namespace blockgen
