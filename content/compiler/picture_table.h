// The thirteen pictures in the order they are stored, with their stored row counts.
// This mirrors content/pictures.h; the generated file checks the two agree.
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace pic {

struct PictureSlot {
  std::string_view name;
  int rows;
};

inline constexpr std::array<PictureSlot, 13> picture_table = {{
    {"menu", 25},
    {"editorial", 47},
    {"tutorial", 130},
    {"results", 36},
    {"hall_of_fame", 45},
    {"block_art_1", 28},
    {"block_art_2", 24},
    {"block_art_3", 23},
    {"plain_art_1", 23},
    {"plain_art_2", 23},
    {"plain_art_3", 21},
    {"plain_art_4", 24},
    {"plain_art_5", 22},
}};

// The index of a picture in the stored order.
constexpr std::optional<std::size_t> slot_of(std::string_view name) {
  for (std::size_t i = 0; i < picture_table.size(); ++i)
    if (picture_table[i].name == name) return i;
  return std::nullopt;
}

inline constexpr int COLUMNS = 80;

}  // namespace pic
