#include "pc/emulated_pc.h"

#include <algorithm>
#include <cstdarg>

namespace pc {

namespace {

// The machine's own keyboard handler, the one vector 9 holds at start, and the segment of the
// program's code.
constexpr FarPtr BIOS_KEYBOARD_HANDLER{0xE987, 0xF000};
constexpr std::uint16_t PROGRAM_CODE_SEGMENT = 0x1000;

EmulatedPc* running_pc = nullptr;

void bios_keyboard_entry() { current_pc().bios_keyboard_interrupt(); }

}  // namespace

EmulatedPc& current_pc() {
  if (running_pc == nullptr) throw std::logic_error("no emulated PC is running");
  return *running_pc;
}

PcScope::PcScope(EmulatedPc& m) : previous_(running_pc) { running_pc = &m; }
PcScope::~PcScope() { running_pc = previous_; }

EmulatedPc::EmulatedPc(const PcConfig& config) : clock_(config.clock) {
  // As a DOS prompt leaves it: mode M, a blank screen in the prompt's attribute, the cursor at
  // the top left, the memory after the screen blank in 0x07.
  vga_.reset_mode3();
  const auto blank = static_cast<std::uint16_t>(config.start_attr << 8 | 0x20);
  for (std::size_t i = 0; i < SCREEN_CELLS; ++i) vga_.text[i] = blank;
  bios_mode_ = config.start_mode;
  code_.push_back(&bios_keyboard_entry);
  vectors_[9] = BIOS_KEYBOARD_HANDLER;
}

EmulatedPc::~EmulatedPc() = default;

// The machine's handler is code_[0] at its BIOS address; the program's routines follow it at
// 1000:0110, 1000:0120, ...
FarPtr EmulatedPc::code_address(InterruptHandler handler) {
  if (handler == &bios_keyboard_entry) return BIOS_KEYBOARD_HANDLER;
  auto it = std::find(code_.begin() + 1, code_.end(), handler);
  if (it == code_.end()) it = code_.insert(it, handler);
  const auto index = static_cast<std::uint16_t>(it - code_.begin());
  return {static_cast<std::uint16_t>(0x0100 + 0x10 * index), PROGRAM_CODE_SEGMENT};
}

InterruptHandler EmulatedPc::handler_at(FarPtr address) const {
  if (address == BIOS_KEYBOARD_HANDLER) return code_[0];
  if (address.segment != PROGRAM_CODE_SEGMENT || address.offset < 0x0100 || address.offset % 0x10 != 0)
    return nullptr;
  const std::size_t index = (address.offset - 0x0100) / 0x10;
  return index >= 1 && index < code_.size() ? code_[index] : nullptr;
}

void EmulatedPc::trace_line(const char* fmt, ...) {
  if (trace_ == nullptr) return;
  std::fprintf(trace_, "%lld ", static_cast<long long>(frame_at(now_)));
  va_list args;
  va_start(args, fmt);
  std::vfprintf(trace_, fmt, args);
  va_end(args);
  std::fputc('\n', trace_);
}

void EmulatedPc::trace_exit(int status) { trace_line("exit %d", status); }

// Software interrupts reach the video BIOS and DOS; the call is traced with its registers.
void EmulatedPc::int86(std::uint8_t number, Regs& r) {
  trace_line("int %02x ax=%04x bx=%04x cx=%04x dx=%04x", number, r.ax, r.bx, r.cx, r.dx);
  const auto regs = [&r] {
    return static_cast<std::uint64_t>(r.ax) << 48 | static_cast<std::uint64_t>(r.bx) << 32 |
           static_cast<std::uint64_t>(r.cx) << 16 | r.dx;
  };
  traffic_.note(frame_at(now_), 0x3ull << 48 | number);
  traffic_.note(frame_at(now_), regs());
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
  traffic_.note(frame_at(now_), regs());  // what the service returned
  traffic_.note(frame_at(now_), static_cast<std::uint64_t>(r.ds) << 16 | r.es);
}

}  // namespace pc
