// The video BIOS, interrupt 10h: the services the console runtime and the program use.
#include <algorithm>

#include "pc/emulated_pc.h"

namespace pc {

void EmulatedPc::set_cursor_registers() {
  // The VGA BIOS stretches an 8-line cursor shape over the 16 lines of the cell: lines from the
  // fourth on count from the bottom, so 6-7 becomes 13-14. A start after the end stays as it is.
  auto start = static_cast<std::uint8_t>(bios_cursor_shape_ >> 8);
  auto end = static_cast<std::uint8_t>(bios_cursor_shape_ & 0xFF);
  if ((start & 0x60) == 0 && start <= end && end < 8) {
    if (start >= 4) start = static_cast<std::uint8_t>(start + 7);
    if (end >= 4) end = static_cast<std::uint8_t>(end + 7);
  }
  vga_.crtc[CRTC_CURSOR_START] = start;
  vga_.crtc[CRTC_CURSOR_END] = end;
  const auto loc = static_cast<std::uint16_t>(bios_cursor_row_ * SCREEN_COLUMNS + bios_cursor_col_);
  vga_.crtc[CRTC_CURSOR_HIGH] = loc >> 8;
  vga_.crtc[CRTC_CURSOR_LOW] = loc & 0xFF;
}

void EmulatedPc::video_bios(Regs& r) {
  switch (r.ah()) {
    case 0x00: {  // set video mode
      const bool keep_memory = (r.al() & 0x80) != 0;
      const auto memory = vga_.text;
      vga_.reset_mode3();
      if (keep_memory) vga_.text = memory;
      bios_mode_ = r.al() & 0x7F;
      bios_cursor_shape_ = 0x0607;
      bios_cursor_row_ = bios_cursor_col_ = 0;
      attr_data_state_ = false;
      set_cursor_registers();
      break;
    }
    case 0x01:  // set cursor shape
      bios_cursor_shape_ = r.cx;
      set_cursor_registers();
      break;
    case 0x02:  // set cursor position (page 0 is the only page shown)
      if (r.bh() == 0) {
        bios_cursor_row_ = r.dh();
        bios_cursor_col_ = r.dl();
        set_cursor_registers();
      }
      break;
    case 0x06: {  // scroll window up; AL = 0 blanks it
      const int top = r.ch(), left = r.cl();
      const int bottom = std::min<int>(r.dh(), SCREEN_ROWS - 1);
      const int right = std::min<int>(r.dl(), SCREEN_COLUMNS - 1);
      const int lines = r.al();
      const auto blank = static_cast<std::uint16_t>(r.bh() << 8 | 0x20);
      for (int row = top; row <= bottom; ++row) {
        const int from = row + lines;
        for (int col = left; col <= right; ++col) {
          auto& cell = vga_.text[row * SCREEN_COLUMNS + col];
          cell = (lines == 0 || from > bottom) ? blank : vga_.text[from * SCREEN_COLUMNS + col];
        }
      }
      break;
    }
    case 0x08: {  // read character and attribute at the cursor
      const auto cell = vga_.text[bios_cursor_row_ * SCREEN_COLUMNS + bios_cursor_col_];
      r.ax = cell;
      break;
    }
    case 0x0F:  // get current video mode
      r.ax = static_cast<std::uint16_t>(SCREEN_COLUMNS << 8 | bios_mode_);
      r.bx = r.bx & 0x00FF;
      break;
    default:
      break;
  }
}

}  // namespace pc
