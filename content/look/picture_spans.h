// The built pictures by name, as spans over their stored cells, in the stored order.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "content/pictures.h"

namespace content {

struct NamedPicture {
  std::string_view name;
  std::span<const TextCell> cells;  // stored rows x 80
};

inline std::array<NamedPicture, 13> named_pictures() {
  const PictureBlocks& p = picture_blocks;
  return {{
      {"menu", p.menu},
      {"editorial", p.editorial},
      {"tutorial", p.tutorial},
      {"results", p.results},
      {"hall_of_fame", p.hall_of_fame},
      {"block_art_1", p.block_art_1},
      {"block_art_2", p.block_art_2},
      {"block_art_3", p.block_art_3},
      {"plain_art_1", p.plain_art_1},
      {"plain_art_2", p.plain_art_2},
      {"plain_art_3", p.plain_art_3},
      {"plain_art_4", p.plain_art_4},
      {"plain_art_5", p.plain_art_5},
  }};
}

}  // namespace content
