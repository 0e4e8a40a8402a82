// The port bus: VGA attribute controller, DAC, CRT controller, Input Status 1, keyboard data,
// port B and the master PIC. Unknown ports read 0xFF and ignore writes.
#include "pc/emulated_pc.h"

namespace pc {

std::uint8_t EmulatedPc::inb(std::uint16_t port) {
  std::uint8_t value = 0xFF;
  switch (port) {
    case 0x3DA:  // Input Status 1: bit 3 vertical retrace, bit 0 display disabled
      attr_data_state_ = false;
      value = in_retrace(now_) ? 0x09 : 0x00;
      break;
    case 0x3C1:
      value = attr_index_ < vga_.attr.size() ? vga_.attr[attr_index_] : 0;
      break;
    case 0x3C8:
      value = dac_write_index_;
      break;
    case 0x3C9:
      value = vga_.dac[dac_read_index_][dac_read_component_];
      if (++dac_read_component_ == 3) {
        dac_read_component_ = 0;
        ++dac_read_index_;
      }
      break;
    case 0x3D4:
      value = crtc_index_;
      break;
    case 0x3D5:
      value = crtc_index_ < vga_.crtc.size() ? vga_.crtc[crtc_index_] : 0xFF;
      break;
    case 0x60:
      value = keyboard_data_;
      break;
    case 0x61:
      value = port_b_;
      break;
    case 0x21:
      value = pic_mask_;
      break;
    default:
      break;
  }
  trace_line("in %02x %02x", port, value);
  note_access(0, port, value);
  return value;
}

void EmulatedPc::outb(std::uint16_t port, std::uint8_t value) {
  trace_line("out %02x %02x", port, value);
  note_access(1, port, value);
  switch (port) {
    case 0x3C0:
      if (!attr_data_state_) {
        attr_index_ = value & 0x1F;
      } else if (attr_index_ < vga_.attr.size()) {
        vga_.attr[attr_index_] = value;
      }
      attr_data_state_ = !attr_data_state_;
      break;
    case 0x3C7:
      dac_read_index_ = value;
      dac_read_component_ = 0;
      break;
    case 0x3C8:
      dac_write_index_ = value;
      dac_write_component_ = 0;
      break;
    case 0x3C9:
      vga_.dac[dac_write_index_][dac_write_component_] = value & 0x3F;
      if (++dac_write_component_ == 3) {
        dac_write_component_ = 0;
        ++dac_write_index_;
      }
      break;
    case 0x3D4:
      crtc_index_ = value;
      break;
    case 0x3D5:
      if (crtc_index_ < vga_.crtc.size()) vga_.crtc[crtc_index_] = value;
      break;
    case 0x61:
      port_b_ = value;
      break;
    case 0x20:
      if (value == 0x20) {  // non-specific end of interrupt
        irq1_in_service_ = false;
        if (!in_interrupt_) raise_pending_irq();
      }
      break;
    case 0x21:
      pic_mask_ = value;
      break;
    default:
      break;
  }
}

void EmulatedPc::outw(std::uint16_t port, std::uint16_t value) {
  trace_line("outw %02x %04x", port, value);
  note_access(2, port, value);
  // A word write puts the low byte at the port and the high byte at the port after it.
  const auto keep = trace_;
  trace_ = nullptr;
  outb(port, value & 0xFF);
  outb(static_cast<std::uint16_t>(port + 1), value >> 8);
  trace_ = keep;
}

void EmulatedPc::note_access(std::uint8_t kind, std::uint16_t port, std::uint32_t value) {
  traffic_.note(frame_at(now_),
                static_cast<std::uint64_t>(kind) << 48 | static_cast<std::uint64_t>(port) << 32 | value);
}

}  // namespace pc
