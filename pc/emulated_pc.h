// The emulated PC: port bus, VGA, keyboard controller, PIC, interrupt vectors, video BIOS, DOS
// vector services and the frame clock. One machine per process runs the program.
#pragma once
#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "pc/cpu.h"
#include "pc/frame_traffic.h"
#include "pc/host.h"
#include "pc/time.h"
#include "pc/vga_state.h"

namespace pc {

// Thrown out of a wait when the simulator's frame limit is reached.
struct FrameLimitReached : std::runtime_error {
  explicit FrameLimitReached(std::uint64_t f) : std::runtime_error("frame limit reached"), frame(f) {}
  std::uint64_t frame;
};

// Thrown out of a wait when the host asks for the program to start afresh (Host::restart).
struct RestartRequested : std::runtime_error {
  RestartRequested() : std::runtime_error("restart requested") {}
};

enum class ClockMode { Virtual, RealTime };

struct PcConfig {
  std::uint8_t start_attr = 0x07;  // attribute of the DOS prompt's screen
  std::uint8_t start_mode = 3;     // video mode active when the program starts
  ClockMode clock = ClockMode::Virtual;
};

class EmulatedPc {
 public:
  explicit EmulatedPc(const PcConfig& config = {});
  ~EmulatedPc();
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  // --- what the program reaches ---
  std::uint8_t inb(std::uint16_t port);
  void outb(std::uint16_t port, std::uint8_t value);
  void outw(std::uint16_t port, std::uint16_t value);
  void int86(std::uint8_t number, Regs& regs);
  // Reads `port` again and again while (value & mask) == match and returns the first value that
  // differs. Only the retrace bit of 0x3DA changes by itself, so the machine sleeps to its edge.
  std::uint8_t poll_while(std::uint16_t port, std::uint8_t mask, std::uint8_t match);
  // HLT: sleep until the next interrupt or retrace edge.
  void halt();
  std::uint16_t* text_memory() { return vga_.text.data(); }
  // The far address at which a routine of the program is entered, for interrupt vectors.
  FarPtr code_address(InterruptHandler handler);

  // --- what hosts and tests reach ---
  void set_host(Host* host) { host_ = host; }
  void set_trace(std::FILE* trace) { trace_ = trace; }
  void set_frame_limit(std::uint64_t frames) { frame_limit_ = frames; }
  // Virtual clock: keyboard bytes that arrive at time `at`, in the order scheduled.
  void schedule_key(Ticks at, std::uint8_t byte);
  // Presents frame 0, the screen the program finds; call once before the program runs.
  void begin();
  void trace_exit(int status);
  // Hands the keyboard controller one byte at once, raising IRQ 1 (tests of the devices).
  void type_byte(std::uint8_t byte);

  const VgaState& vga() const { return vga_; }
  Ticks now() const { return now_; }
  std::uint64_t frame() const { return static_cast<std::uint64_t>(frame_at(now_)); }
  FarPtr vector(std::uint8_t n) const { return vectors_[n]; }
  std::uint8_t video_mode() const { return bios_mode_; }
  std::span<const std::uint16_t> bios_keyboard_buffer() const;
  std::uint8_t port_b() const { return port_b_; }

  // The routine behind the machine's own keyboard handler (vector 9 at start).
  void bios_keyboard_interrupt();

  // Real-time clock: frames in a row that must repeat the one before exactly (same accesses,
  // same values read, no keyboard byte), with nothing on the screen changed or blinking and no
  // key held, before the PC stops presenting and lets the host sleep; longer than any count the
  // program keeps in memory while its frames look alike (the pulse's turn, three frames; the
  // key delay, eight), so that nothing it would show comes late.
  static constexpr std::int64_t IDLE_AFTER_FRAMES = 16;
  // How long such a sleep lasts at most when no input comes: then the PC runs the frames slept
  // through at once and, if they changed nothing, sleeps again. A program that did change its
  // screen after looking idle is shown at most this late, and every frame still runs.
  static constexpr std::chrono::seconds IDLE_BOUND{2};

 private:
  void advance_to(Ticks t, bool wake_on_interrupt);
  void cross_edges_up_to(Ticks t);
  // Real-time clock: the first moment after `edge` at which the display can change by itself,
  // given that the program changes nothing (NEVER when nothing on the screen blinks).
  Ticks quiet_until(Ticks edge) const;
  bool shows_blinking() const;
  // Real-time clock: nothing the program shows can change until the next input.
  bool idle();
  void note_access(std::uint8_t kind, std::uint16_t port, std::uint32_t value);
  void deliver_byte(std::uint8_t byte);
  // The routine entered at a far address, or nullptr where no code lies.
  InterruptHandler handler_at(FarPtr address) const;
  void raise_pending_irq();
  void trace_line(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void video_bios(Regs& r);
  void dos(Regs& r);
  void set_cursor_registers();

  VgaState vga_;
  Host* host_ = nullptr;
  std::FILE* trace_ = nullptr;
  ClockMode clock_;
  Ticks now_ = 0;
  std::chrono::steady_clock::time_point start_{};  // real time of t = 0
  std::int64_t last_presented_ = -1;
  // Real-time clock: the VGA as the host was last handed it, to tell whether anything changed.
  std::unique_ptr<VgaState> presented_;
  std::uint64_t frame_limit_ = 0;  // 0: none
  std::deque<std::pair<Ticks, std::uint8_t>> scheduled_;
  std::vector<std::uint8_t> arrived_;
  // Real-time clock: the digest of each frame's accesses; the keys the keyboard holds down (by
  // make code, as the program's table counts them); frames that end before catch_up_until_ were
  // slept through and are not handed to the host.
  FrameTraffic traffic_;
  std::bitset<128> keys_down_;
  Ticks catch_up_until_ = -1;

  // VGA register access state
  bool attr_data_state_ = false;
  std::uint8_t attr_index_ = 0;
  std::uint8_t dac_write_index_ = 0, dac_read_index_ = 0;
  int dac_write_component_ = 0, dac_read_component_ = 0;
  std::uint8_t crtc_index_ = 0;

  // keyboard controller and PIC
  std::deque<std::uint8_t> keyboard_queue_;
  std::uint8_t keyboard_data_ = 0;
  std::uint8_t port_b_ = 0x30;
  std::uint8_t pic_mask_ = 0xB8;
  bool irq1_in_service_ = false;
  bool in_interrupt_ = false;

  // interrupt vectors and code addresses
  std::array<FarPtr, 256> vectors_{};
  std::vector<InterruptHandler> code_;

  // BIOS data: mode, cursor, keyboard buffer
  std::uint8_t bios_mode_ = 3;
  std::uint16_t bios_cursor_shape_ = 0x0607;
  std::uint8_t bios_cursor_row_ = 0, bios_cursor_col_ = 0;
  std::array<std::uint16_t, 16> bios_kbd_buffer_{};
  std::size_t bios_kbd_count_ = 0;
  bool bios_e0_ = false;
};

// The machine the program runs on. Exactly one exists while a host runs the program.
EmulatedPc& current_pc();

// Makes a machine current for its lifetime.
class PcScope {
 public:
  explicit PcScope(EmulatedPc& m);
  ~PcScope();
  PcScope(const PcScope&) = delete;
  PcScope& operator=(const PcScope&) = delete;

 private:
  EmulatedPc* previous_;
};

}  // namespace pc
