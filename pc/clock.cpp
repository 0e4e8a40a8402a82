// The frame clock and the waits: time moves only while the program waits, by jumps in the
// virtual clock or by sleeping in the host in the real-time one.
#include "pc/emulated_pc.h"

#include <algorithm>

namespace pc {

void EmulatedPc::begin() {
  start_ = std::chrono::steady_clock::now();
  if (host_ != nullptr && last_presented_ < 0) {
    host_->present(Frame{0, &vga_});
  }
  last_presented_ = 0;
}

// Every retrace end that time passes completes a frame; a retrace start past the frame limit
// ends the run.
void EmulatedPc::cross_edges_up_to(Ticks t) {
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
void EmulatedPc::advance_to(Ticks t, bool wake_on_interrupt) {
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
      if (wake_on_interrupt) return;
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
    if (wake_on_interrupt) return;
  }
}

std::uint8_t EmulatedPc::poll_while(std::uint16_t port, std::uint8_t mask, std::uint8_t match) {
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
    advance_to(next_edge(now_), false);
    value = inb(port);
  }
  return value;
}

void EmulatedPc::halt() {
  advance_to(next_edge(now_), true);
}

}  // namespace pc
