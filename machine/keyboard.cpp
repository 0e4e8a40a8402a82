#include "machine/keyboard.h"

#include "pc/io.h"

volatile std::uint8_t key_state[128];
std::uint16_t keyboard_installed = 0;
pc::FarPtr old_keyboard_vector;

void install_keyboard() {
  if (keyboard_installed != 0) return;
  pc::Regs r;
  r.ax = 0x3509;  // get vector 9 into ES:BX
  pc::int86(0x21, r);
  old_keyboard_vector = {r.bx, r.es};
  const pc::FarPtr isr = pc::code_address(&keyboard_isr);
  pc::Regs s;
  s.ax = 0x2509;  // set vector 9 from DS:DX
  s.ds = isr.segment;
  s.dx = isr.offset;
  pc::int86(0x21, s);
  keyboard_installed = 1;
}

void remove_keyboard() {
  if (keyboard_installed == 0) return;
  pc::Regs r;
  r.ax = 0x2509;
  r.ds = old_keyboard_vector.segment;
  r.dx = old_keyboard_vector.offset;
  pc::int86(0x21, r);
  keyboard_installed = 0;
}

std::uint8_t read_scan_code() { return pc::inb(0x60); }

// Bit 7 of port B high and back low: the keyboard acknowledge.
void ack_keyboard() {
  const std::uint8_t b = pc::inb(0x61);
  pc::outb(0x61, b | 0x80);
  pc::outb(0x61, b);
}

void keyboard_isr() {
  const std::uint8_t b = read_scan_code();
  key_state[b & 0x7F] = (b & 0x80) != 0 ? 0 : 1;
  ack_keyboard();
  pc::outb(0x20, 0x20);  // end of interrupt, master PIC
}
