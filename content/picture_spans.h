// The built pictures by name, as spans over their stored cells, in the stored order.
#pragma once
#include <array>
#include <span>

#include "content/picture_list.h"
#include "content/picture_table.h"
#include "content/pictures.h"

namespace content {

struct NamedPicture {
  std::span<const TextCell> cells;  // info->stored_rows x 80
  const PictureInfo* info;          // its name, rows and label
};

inline std::array<NamedPicture, 13> named_pictures() {
  std::array<NamedPicture, 13> out{};
  std::size_t i = 0;
#define VELQ_PICTURE_SPAN(name, stored, entry, shown, label) \
  out[i] = {picture_blocks.name, &PICTURES[i]};              \
  ++i;
  VELQ_PICTURES(VELQ_PICTURE_SPAN)
#undef VELQ_PICTURE_SPAN
  return out;
}

}  // namespace content
