#include "pc/machine.h"

#include <cstdarg>

#include "pc/addresses.h"

namespace pc {

using addresses::BIOS_KEYBOARD_HANDLER;
using addresses::PROGRAM_CODE_SEGMENT;

namespace {

Machine* current_machine = nullptr;

void bios_keyboard_entry() { machine().bios_keyboard_interrupt(); }

}  // namespace

Machine& machine() {
  if (current_machine == nullptr) throw std::logic_error("no emulated PC is running");
  return *current_machine;
}

MachineScope::MachineScope(Machine& m) : previous_(current_machine) { current_machine = &m; }
MachineScope::~MachineScope() { current_machine = previous_; }

Machine::Machine(const MachineConfig& config) : clock_(config.clock) {
  // As a DOS prompt leaves it: mode M, a blank screen in the prompt's attribute, the cursor at
  // the top left, the memory after the screen blank in 0x07.
  vga_.reset_mode3();
  const auto blank = static_cast<std::uint16_t>(config.start_attr << 8 | 0x20);
  for (std::size_t i = 0; i < SCREEN_CELLS; ++i) vga_.text[i] = blank;
  bios_mode_ = config.start_mode;
  code_.push_back(&bios_keyboard_entry);
  vectors_[9] = BIOS_KEYBOARD_HANDLER;
}

Machine::~Machine() = default;

FarPtr Machine::code_address(InterruptHandler handler) {
  if (handler == &bios_keyboard_entry) return BIOS_KEYBOARD_HANDLER;
  for (std::size_t i = 1; i < code_.size(); ++i) {
    if (code_[i] == handler) return {static_cast<std::uint16_t>(0x0100 + 0x10 * i), PROGRAM_CODE_SEGMENT};
  }
  code_.push_back(handler);
  return {static_cast<std::uint16_t>(0x0100 + 0x10 * (code_.size() - 1)), PROGRAM_CODE_SEGMENT};
}

void Machine::trace_line(const char* fmt, ...) {
  if (trace_ == nullptr) return;
  std::fprintf(trace_, "%lld ", static_cast<long long>(frame_at(now_)));
  va_list args;
  va_start(args, fmt);
  std::vfprintf(trace_, fmt, args);
  va_end(args);
  std::fputc('\n', trace_);
}

void Machine::trace_exit(int status) { trace_line("exit %d", status); }

// Software interrupts reach the video BIOS and DOS; the call is traced with its registers.
void Machine::int86(std::uint8_t number, Regs& r) {
  trace_line("int %02x ax=%04x bx=%04x cx=%04x dx=%04x", number, r.ax, r.bx, r.cx, r.dx);
  switch (number) {
    case 0x10:
      video_bios(r);
      break;
    case 0x21:
      dos(r);
      break;
    default:
      break;
  }
}

}  // namespace pc
