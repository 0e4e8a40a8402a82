#include "pc/console_runtime.h"

#include <cstdio>
#include <string>

#include "pc/io.h"

namespace pc::runtime {

namespace {

std::uint8_t startup_attribute = 0x07;
std::uint8_t current_attribute = 0x07;
// The console window: columns and rows, inclusive.
std::uint8_t window_left = 0, window_top = 0, window_right = 79, window_bottom = 24;

}  // namespace

void startup() {
  Regs r;
  r.ax = 0x0800;  // read character and attribute under the cursor, page 0
  r.bx = 0x0000;
  int86(0x10, r);
  startup_attribute = r.ah() & 0x7F;
  current_attribute = startup_attribute;
}

int text_mode(int mode) {
  Regs r;
  r.ax = 0x0F00;  // get current video mode
  int86(0x10, r);
  if (!(r.al() == mode && mode == 3)) {
    Regs shape;
    shape.ax = 0x0100;
    shape.cx = 0x0607;
    int86(0x10, shape);
    Regs set;
    set.ax = static_cast<std::uint16_t>(mode & 0xFF);
    int86(0x10, set);
  }
  window_left = window_top = 0;
  window_right = 79;
  window_bottom = 24;
  current_attribute = startup_attribute;
  return 0;
}

void clear_screen() {
  Regs scroll;
  scroll.ax = 0x0600;  // scroll up, AL = 0: blank the window
  scroll.bx = static_cast<std::uint16_t>(current_attribute << 8);
  scroll.cx = static_cast<std::uint16_t>(window_top << 8 | window_left);
  scroll.dx = static_cast<std::uint16_t>(window_bottom << 8 | window_right);
  int86(0x10, scroll);
  Regs home;
  home.ax = 0x0200;
  home.bx = 0x0000;
  home.dx = static_cast<std::uint16_t>(window_top << 8 | window_left);
  int86(0x10, home);
}

int print(const char* format) {
  std::string out;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == '%') ++p;
    out.push_back(*p);
  }
  const std::size_t written = std::fwrite(out.data(), 1, out.size(), stdout);
  // The write is buffered: a failure of standard output may show only at the flush.
  if (std::fflush(stdout) != 0 || written != out.size() || std::ferror(stdout)) return -1;
  return static_cast<int>(out.size());
}

}  // namespace pc::runtime
