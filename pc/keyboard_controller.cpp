// The keyboard controller: bytes latched at port 0x60 one at a time, each raising IRQ 1, and
// the machine's own keyboard handler with its BIOS keyboard buffer.
#include "pc/emulated_pc.h"

namespace pc {

void EmulatedPc::schedule_key(Ticks at, std::uint8_t byte) {
  if (!scheduled_.empty() && at < scheduled_.back().first)
    throw std::invalid_argument("keyboard bytes must be scheduled in time order");
  scheduled_.emplace_back(at, byte);
}

void EmulatedPc::type_byte(std::uint8_t byte) { deliver_byte(byte); }

void EmulatedPc::deliver_byte(std::uint8_t byte) {
  traffic_.input(frame_at(now_));
  if (byte != 0xE0 && byte != 0xE1) keys_down_[byte & 0x7F] = (byte & 0x80) == 0;  // not a prefix
  keyboard_queue_.push_back(byte);
  raise_pending_irq();
}

// The keyboard controller latches its next byte at port 0x60 and raises IRQ 1 as soon as the
// PIC takes it; the handler in vector 9 runs with interrupts disabled.
void EmulatedPc::raise_pending_irq() {
  while (!keyboard_queue_.empty() && !irq1_in_service_ && !in_interrupt_ && (pic_mask_ & 0x02) == 0) {
    keyboard_data_ = keyboard_queue_.front();
    keyboard_queue_.pop_front();
    irq1_in_service_ = true;
    in_interrupt_ = true;
    if (const InterruptHandler handler = handler_at(vectors_[9])) handler();
    in_interrupt_ = false;
  }
}

void EmulatedPc::bios_keyboard_interrupt() {
  // The machine's own handler: scan code in, a key word into the BIOS buffer for makes,
  // acknowledge, end of interrupt.
  const std::uint8_t code = inb(0x60);
  if (code == 0xE0) {
    bios_e0_ = true;
  } else {
    if ((code & 0x80) == 0 && code != 0xE1 && bios_kbd_count_ < bios_kbd_buffer_.size()) {
      // clang-format off
      static constexpr char ascii[0x3A] = {
          0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,
          'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13,  0,   'a', 's',
          'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,  '\\', 'z', 'x', 'c', 'v',
          'b', 'n', 'm', ',', '.', '/', 0,   '*', 0,   ' '};
      // clang-format on
      const std::uint8_t ch = code < sizeof ascii ? static_cast<std::uint8_t>(ascii[code]) : 0;
      const bool shift_key = code == 0x2A || code == 0x36 || code == 0x1D || code == 0x38 || code == 0x3A ||
                             code == 0x45 || code == 0x46;
      if (!shift_key) {
        bios_kbd_buffer_[bios_kbd_count_++] =
            static_cast<std::uint16_t>(code << 8 | (bios_e0_ && ch == 0 ? 0xE0 : ch));
      }
    }
    bios_e0_ = false;
  }
  const std::uint8_t b = inb(0x61);
  outb(0x61, b | 0x80);
  outb(0x61, b);
  outb(0x20, 0x20);
}

std::span<const std::uint16_t> EmulatedPc::bios_keyboard_buffer() const {
  // Nothing on this machine takes keys out of the buffer, so it fills from its start.
  return std::span<const std::uint16_t>(bios_kbd_buffer_).first(bios_kbd_count_);
}

}  // namespace pc
