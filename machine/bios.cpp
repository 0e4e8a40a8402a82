/*
 * Cursor shape and video mode go through interrupt 10h with registers loaded here; the other calls
 * forward to the pc layer.
 */
#include "machine/bios.h"

#include "pc/console_runtime.h"
#include "pc/io.h"

void set_cursor_shape(std::uint8_t start, std::uint8_t end) {
  pc::Regs r;
  r.ax = 0x0100;
  // CH holds the start line, CL the end: 6 and 7 give 0x0607.
  r.cx = static_cast<std::uint16_t>(start << 8 | end);
  pc::int86(0x10, r);
}

void set_video_mode(std::uint8_t mode) {
  pc::Regs r;
  // An 8-bit mode leaves AH 0, the set-mode function.
  r.ax = mode;
  pc::int86(0x10, r);
}

int text_mode(int mode) { return pc::runtime::text_mode(mode); }

void clear_screen() { pc::runtime::clear_screen(); }

int print_farewell(const char* format) { return pc::runtime::print(format); }

void halt() { pc::halt(); }
