#include "pc/machine.h"

#include <algorithm>
#include <cstdarg>

namespace pc {

namespace {

Machine* current_machine = nullptr;

// Where the machine's own keyboard handler lives, and where the program's code is loaded.
constexpr FarPtr BIOS_KEYBOARD_HANDLER{0xE987, 0xF000};
constexpr std::uint16_t PROGRAM_CODE_SEGMENT = 0x1000;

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

// ---------------------------------------------------------------- ports

std::uint8_t Machine::inb(std::uint16_t port) {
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
  return value;
}

void Machine::outb(std::uint16_t port, std::uint8_t value) {
  trace_line("out %02x %02x", port, value);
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

void Machine::outw(std::uint16_t port, std::uint16_t value) {
  trace_line("outw %02x %04x", port, value);
  // A word write puts the low byte at the port and the high byte at the port after it.
  const auto keep = trace_;
  trace_ = nullptr;
  outb(port, value & 0xFF);
  outb(static_cast<std::uint16_t>(port + 1), value >> 8);
  trace_ = keep;
}

// ---------------------------------------------------------------- interrupts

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

void Machine::dos(Regs& r) {
  switch (r.ah()) {
    case 0x25:
      vectors_[r.al()] = {r.dx, r.ds};
      break;
    case 0x35:
      r.bx = vectors_[r.al()].offset;
      r.es = vectors_[r.al()].segment;
      break;
    default:
      break;
  }
}

void Machine::set_cursor_registers() {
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

void Machine::video_bios(Regs& r) {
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

// ---------------------------------------------------------------- keyboard and PIC

void Machine::schedule_key(Ticks at, std::uint8_t byte) {
  if (!scheduled_.empty() && at < scheduled_.back().first)
    throw std::invalid_argument("keyboard bytes must be scheduled in time order");
  scheduled_.emplace_back(at, byte);
}

void Machine::type_byte(std::uint8_t byte) { deliver_byte(byte); }

void Machine::deliver_byte(std::uint8_t byte) {
  keyboard_queue_.push_back(byte);
  raise_pending_irq();
}

// The keyboard controller latches its next byte at port 0x60 and raises IRQ 1 as soon as the
// PIC takes it; the handler in vector 9 runs with interrupts disabled.
void Machine::raise_pending_irq() {
  while (!keyboard_queue_.empty() && !irq1_in_service_ && !in_interrupt_ && (pic_mask_ & 0x02) == 0) {
    keyboard_data_ = keyboard_queue_.front();
    keyboard_queue_.pop_front();
    irq1_in_service_ = true;
    in_interrupt_ = true;
    const FarPtr target = vectors_[9];
    InterruptHandler handler = nullptr;
    if (target == BIOS_KEYBOARD_HANDLER) {
      handler = code_[0];
    } else if (target.segment == PROGRAM_CODE_SEGMENT && target.offset >= 0x0100) {
      const std::size_t i = (target.offset - 0x0100) / 0x10;
      if (i < code_.size()) handler = code_[i];
    }
    if (handler != nullptr) handler();
    in_interrupt_ = false;
  }
}

void Machine::bios_keyboard_interrupt() {
  // The machine's own handler: scan code in, a key word into the BIOS buffer for makes,
  // acknowledge, end of interrupt.
  const std::uint8_t code = inb(0x60);
  if (code == 0xE0) {
    bios_e0_ = true;
  } else {
    if ((code & 0x80) == 0 && code != 0xE1 && bios_kbd_count_ < bios_kbd_buffer_.size()) {
      static constexpr char ascii[0x3A] = {
          0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,
          'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 13,  0,   'a', 's',
          'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', '`', 0,  '\\', 'z', 'x', 'c', 'v',
          'b', 'n', 'm', ',', '.', '/', 0,   '*', 0,   ' '};
      const std::uint8_t ch = code < sizeof ascii ? static_cast<std::uint8_t>(ascii[code]) : 0;
      const bool shift_key = code == 0x2A || code == 0x36 || code == 0x1D || code == 0x38 ||
                             code == 0x3A || code == 0x45 || code == 0x46;
      if (!shift_key) {
        bios_kbd_buffer_[(bios_kbd_head_ + bios_kbd_count_) % bios_kbd_buffer_.size()] =
            static_cast<std::uint16_t>(code << 8 | (bios_e0_ && ch == 0 ? 0xE0 : ch));
        ++bios_kbd_count_;
      }
    }
    bios_e0_ = false;
  }
  const std::uint8_t b = inb(0x61);
  outb(0x61, b | 0x80);
  outb(0x61, b);
  outb(0x20, 0x20);
}

std::span<const std::uint16_t> Machine::bios_keyboard_buffer() const {
  // The ring never wraps in practice here; hand out the filled part from the head.
  return std::span<const std::uint16_t>(bios_kbd_buffer_).subspan(bios_kbd_head_, bios_kbd_count_);
}

// ---------------------------------------------------------------- time

void Machine::begin() {
  start_ = std::chrono::steady_clock::now();
  if (host_ != nullptr && last_presented_ < 0) {
    host_->present(Frame{0, &vga_});
  }
  last_presented_ = 0;
}

// Every retrace end that time passes completes a frame; a retrace start past the frame limit
// ends the run.
void Machine::cross_edges_up_to(Ticks t) {
  for (;;) {
    const std::int64_t next = last_presented_ + 1;
    const auto limit = static_cast<std::int64_t>(frame_limit_);
    if (frame_limit_ != 0 && next > limit) {
      const Ticks stop = retrace_start(limit + 1);
      if (stop <= t) {
        now_ = stop;
        throw FrameLimitReached(frame_limit_);
      }
      return;
    }
    if (retrace_end(next) > t) return;
    last_presented_ = next;
    if (host_ != nullptr) host_->present(Frame{static_cast<std::uint64_t>(next), &vga_});
  }
}

// Moves time forward to t, delivering keyboard bytes on the way. With wake_on_interrupt the
// move stops right after the first interrupt, as HLT does.
void Machine::advance_to(Ticks t, bool wake_on_interrupt, bool& woke) {
  woke = false;
  if (clock_ == ClockMode::Virtual) {
    while (!scheduled_.empty() && scheduled_.front().first <= t) {
      const Ticks at = std::max(scheduled_.front().first, now_);
      cross_edges_up_to(at);
      now_ = at;
      while (!scheduled_.empty() && scheduled_.front().first <= now_) {
        const std::uint8_t byte = scheduled_.front().second;
        scheduled_.pop_front();
        deliver_byte(byte);
      }
      if (wake_on_interrupt) {
        woke = true;
        return;
      }
    }
    cross_edges_up_to(t);
    now_ = t;
    return;
  }
  // Real time: the host sleeps until the wall clock reaches t or input arrives.
  for (;;) {
    arrived_.clear();
    const auto deadline = start_ + ticks_to_ns(t);
    if (host_ != nullptr) host_->wait(deadline, arrived_);
    if (arrived_.empty()) {
      // A host that woke early for its own reasons has not reached the deadline yet.
      if (host_ != nullptr && std::chrono::steady_clock::now() < deadline) continue;
      cross_edges_up_to(t);
      now_ = t;
      return;
    }
    // Bytes arrive at the moment they came, which lies between now and t.
    const Ticks came = ns_to_ticks(std::chrono::steady_clock::now() - start_);
    const Ticks at = std::clamp(came, now_, t);
    cross_edges_up_to(at);
    now_ = at;
    for (const std::uint8_t byte : arrived_) deliver_byte(byte);
    if (wake_on_interrupt) {
      woke = true;
      return;
    }
  }
}

std::uint8_t Machine::poll_while(std::uint16_t port, std::uint8_t mask, std::uint8_t match) {
  std::uint8_t value = inb(port);
  if (port != 0x3DA) {
    // No other port changes by itself: the loop would never end on the PC either.
    while ((value & mask) == match) {
      halt();
      value = inb(port);
    }
    return value;
  }
  while ((value & mask) == match) {
    bool woke = false;
    advance_to(next_edge(now_), false, woke);
    value = inb(port);
  }
  return value;
}

void Machine::halt() {
  bool woke = false;
  advance_to(next_edge(now_), true, woke);
}

}  // namespace pc
