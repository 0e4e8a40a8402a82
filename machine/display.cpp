#include "machine/display.h"

#include <cstring>

#include "pc/io.h"

const pc::FarPtr video_memory{0x0000, 0xB800};

namespace {

// The text memory a far pointer into segment B800 addresses, as bytes.
std::uint8_t* b800_bytes() { return reinterpret_cast<std::uint8_t*>(pc::text_segment()); }
constexpr std::uint16_t B800_SIZE = 0x8000;

}  // namespace

void wait_retrace() {
  pc::inb_while(0x3DA, 0x08, 0x08);  // a retrace under way does not count
  pc::inb_while(0x3DA, 0x08, 0x00);
}

void wait_retrace_end() { pc::inb_while(0x3DA, 0x08, 0x08); }

void wait_retrace_start() { pc::inb_while(0x3DA, 0x08, 0x00); }

void show_screen(const TextCell* source) {
  wait_retrace();
  auto* screen = pc::text_segment() + video_memory.offset / 2;
  for (int i = 0; i < 2000; ++i) screen[i] = source[i];
}

void show_rows(const TextCell* source, std::uint8_t rows) {
  const unsigned n = rows <= 25 ? rows : 25;
  std::memcpy(pc::text_segment(), source, n * 80 * sizeof(TextCell));
}

void set_attr_run(std::uint8_t column, std::uint8_t row, std::int16_t count, std::uint8_t attribute) {
  std::uint8_t* memory = b800_bytes();
  for (std::int16_t i = 0; i < count; ++i) {
    // The offset wraps at 64 KiB as a segment offset does; past 32 KiB there is no memory.
    const auto offset = static_cast<std::uint16_t>(video_memory.offset + row * 160 + column * 2 + 1 + 2 * i);
    if (offset < B800_SIZE) memory[offset] = attribute;
  }
}

void set_colour5(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  pc::outb(0x3C8, 5);  // DAC write index
  pc::outb(0x3C9, red);
  pc::outb(0x3C9, green);
  pc::outb(0x3C9, blue);
}

void set_fine_scroll(std::uint16_t pan, std::uint8_t row_scan) {
  const auto v = static_cast<std::uint8_t>(static_cast<std::uint16_t>(pan - 1) % 9);
  const auto r = static_cast<std::uint8_t>(row_scan & 0x0F);
  pc::outb(0x3C0, 0x33);      // attribute index 0x13, palette address source on
  pc::outb(0x3C0, v | 0x20);  // horizontal PEL panning
  pc::outw(0x3D4, static_cast<std::uint16_t>(r << 8 | 0x08));  // preset row scan
}
