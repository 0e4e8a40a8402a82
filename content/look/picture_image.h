// Rows of a built picture as the display shows them in mode 3 with the cursor hidden: 720 pixels
// wide, 16 a row. Rows past the picture's end are black.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "content/look/picture_spans.h"
#include "pc/vga_state.h"

namespace look {

struct RowsImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB
};

RowsImage render_rows(const content::NamedPicture& picture, int top, int count);

// The stored rows of a picture.
inline int picture_rows(const content::NamedPicture& picture) {
  return static_cast<int>(picture.cells.size() / pc::SCREEN_COLUMNS);
}

// A picture by its name in the sources (plain_art_1) or its label on the menu (Dampflok), the
// case of the letters aside; null when there is none.
const content::NamedPicture* find_picture(std::span<const content::NamedPicture> pictures, std::string_view name);

}  // namespace look
