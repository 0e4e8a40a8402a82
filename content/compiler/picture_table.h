// The thirteen pictures the compiler builds, in the stored order, with their stored row counts:
// the list of content/picture_list.h.
#pragma once
#include <optional>
#include <string_view>

#include "content/picture_table.h"

namespace pic {

inline constexpr auto& picture_table = content::PICTURES;

// The index of a picture in the stored order.
constexpr std::optional<std::size_t> slot_of(std::string_view name) { return content::picture_index(name); }

inline constexpr int COLUMNS = 80;

}  // namespace pic
