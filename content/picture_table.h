// The list of content/picture_list.h as a table, for the tools and the tests.
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "content/picture_list.h"

namespace content {

struct PictureInfo {
  std::string_view name;
  int stored_rows;
  int entry;  // -1: the menu picture
  int shown_rows;
  std::string_view label;
};

inline constexpr std::array<PictureInfo, 13> PICTURES = {{
#define VELQ_PICTURE_INFO(name, stored, entry, shown, label) {#name, stored, entry, shown, label},
    VELQ_PICTURES(VELQ_PICTURE_INFO)
#undef VELQ_PICTURE_INFO
}};

// The index of a picture in the stored order, by its name.
constexpr std::optional<std::size_t> picture_index(std::string_view name) {
  for (std::size_t i = 0; i < PICTURES.size(); ++i)
    if (PICTURES[i].name == name) return i;
  return std::nullopt;
}

// The picture a menu entry opens.
constexpr const PictureInfo& entry_picture_info(int entry) {
  for (const PictureInfo& p : PICTURES)
    if (p.entry == entry) return p;
  throw "no picture for that entry";
}

}  // namespace content
