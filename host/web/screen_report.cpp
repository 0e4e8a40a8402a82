#include "host/web/screen_report.h"

namespace host::web {

std::optional<ScreenNews> ScreenReport::frame(const pc::VgaState& vga) {
  // What a change is: a character, or a cell going into or out of the pulse's background.
  bool changed = !seen_;
  for (int row = 0; row < pc::SCREEN_ROWS; ++row) {
    for (int x = 0; x < pc::SCREEN_COLUMNS; ++x) {
      const std::uint16_t cell = screen::screen_cell(vga, row, x);
      const auto key = static_cast<std::uint16_t>((cell & 0xFF) | (((cell >> 12) & 7) == 5 ? 0x100 : 0));
      std::uint16_t& last = cells_[static_cast<std::size_t>(row) * pc::SCREEN_COLUMNS + x];
      if (last != key) changed = true;
      last = key;
    }
  }
  seen_ = true;
  if (!changed) return std::nullopt;
  ScreenNews news;
  news.text = screen::screen_text(vga);
  news.picture = screen::shown_picture(vga);
  if (news.picture && news.picture->menu) news.highlight = screen::highlight(vga);
  return news;
}

}  // namespace host::web
