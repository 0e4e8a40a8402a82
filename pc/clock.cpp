// The frame clock and the waits: time moves only while the program waits, by jumps in the
// virtual clock or by sleeping in the host in the real-time one.
#include <algorithm>

#include "pc/emulated_pc.h"

namespace pc {

namespace {

// Real-time gaps shorter than this (a retrace lasts 64 us) are crossed without a sleep: no host
// sleeps that precisely, and a wake-up for it would cost more than it tells.
constexpr auto SHORTEST_SLEEP = std::chrono::microseconds(500);

// The time the real-time clock follows: the host's, which may leave out time (a hidden page).
std::chrono::steady_clock::time_point real_now(Host* host) {
  return host != nullptr ? host->now() : std::chrono::steady_clock::now();
}

}  // namespace

void EmulatedPc::begin() {
  start_ = real_now(host_);
  if (host_ != nullptr && last_presented_ < 0) {
    host_->present(Frame{0, &vga_});
  }
  last_presented_ = 0;
  if (clock_ == ClockMode::RealTime) presented_ = std::make_unique<VgaState>(vga_);
}

// Every retrace end that time passes completes a frame; a retrace start past the frame limit
// ends the run.
void EmulatedPc::cross_edges_up_to(Ticks t) {
  if (presented_ && t > retrace_end(last_presented_ + 2) && vga_ == *presented_ && !shows_blinking()) {
    // A long quiet stretch: every frame in it looks like the last one shown, so only the last
    // of them is handed to the host.
    const std::int64_t last = frame_at(t) - (t < retrace_end(frame_at(t)) ? 1 : 0);
    last_presented_ = last - 1;
  }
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
    // Frames slept through all lie in the past and are not handed over: the first frame after
    // them is, and shows whatever they changed. (A host that counts every frame shown, as one
    // locked to its display does, would otherwise hold the clock back a refresh for nothing.)
    if (retrace_end(next) <= catch_up_until_) continue;
    if (host_ != nullptr) host_->present(Frame{static_cast<std::uint64_t>(next), &vga_});
    if (presented_) *presented_ = vga_;
  }
}

// Moves time forward to t, delivering keyboard bytes on the way. With wake_on_interrupt the
// move stops right after the first interrupt, as HLT does.
void EmulatedPc::advance_to(Ticks t, bool wake_on_interrupt) {
  for (;;) {
    // Bytes due by t go in at their moment: the virtual clock's script, or in real time what
    // the host handed over, at the moment it came (which lies ahead when the PC is behind).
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
    if (clock_ == ClockMode::Virtual) {
      cross_edges_up_to(t);
      now_ = t;
      return;
    }
    // Real time: the host sleeps until the wall clock reaches t or input arrives. A PC that is
    // behind the wall clock (bytes waiting for their moment, or a deadline gone) does not sleep.
    using clock = std::chrono::steady_clock;
    const auto deadline = t == NEVER ? clock::time_point::max() : start_ + ticks_to_ns(t);
    if (!scheduled_.empty() || (t != NEVER && deadline - real_now(host_) < SHORTEST_SLEEP) ||
        host_ == nullptr) {
      cross_edges_up_to(t);
      now_ = t;
      return;
    }
    // While nothing the program shows can change until the next input, the host sleeps past t,
    // for a bound at most; the frames slept through then run at once, on the emulated clock.
    const bool idling = t != NEVER && idle();
    const auto until = idling ? std::max(deadline, real_now(host_) + IDLE_BOUND) : deadline;
    arrived_.clear();
    host_->wait(until, arrived_);
    if (host_->restart()) throw RestartRequested();
    const auto woke = real_now(host_);
    if (idling) catch_up_until_ = ns_to_ticks(woke - start_);
    if (arrived_.empty()) {
      // A host that woke early for its own reasons has not reached the deadline yet.
      if (woke < deadline) continue;
      cross_edges_up_to(t);
      now_ = t;
      return;
    }
    // Bytes arrive at the moment they came, which lies after now.
    Ticks came = std::max(ns_to_ticks(woke - start_), now_);
    if (!scheduled_.empty()) came = std::max(came, scheduled_.back().first);
    for (const std::uint8_t byte : arrived_) scheduled_.emplace_back(came, byte);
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
  const Ticks edge = next_edge(now_);
  advance_to(clock_ == ClockMode::RealTime && host_ != nullptr ? quiet_until(edge) : edge, true);
}

// HLT wakes at the next interrupt; the retrace edges matter only while they can change what is
// shown. While the program waits for a key and the screen is as the host last showed it, the
// host sleeps until input, or until the next blink phase when something on screen blinks.
Ticks EmulatedPc::quiet_until(Ticks edge) const {
  if (!presented_ || !(vga_ == *presented_)) return edge;
  if (!shows_blinking()) return NEVER;
  const std::int64_t f = last_presented_ + 1;
  const auto half = static_cast<std::int64_t>(BLINK_HALF_PERIOD);
  const std::int64_t flip = (f / half + 1) * half;  // the first frame of the next blink half
  return std::max(edge, retrace_end(flip));
}

// The cursor, or a character with the blink bit while blinking is on, is on screen.
bool EmulatedPc::shows_blinking() const {
  if (vga_.cursor_shape_on()) return true;
  if (!vga_.blink_enabled()) return false;
  const std::size_t first = vga_.start_address();
  // The screen, the row below it that a row scan shows, and the cell a panned row shows.
  for (std::size_t i = 0; i < SCREEN_CELLS + SCREEN_COLUMNS + 1; ++i) {
    if ((vga_.text[(first + i) % TEXT_CELLS] & 0x8000) != 0) return true;
  }
  return false;
}

// The program's frames repeat, the screen is as the host was last handed it and nothing on it
// blinks, no key is held and no byte waits: until the next input the program shows nothing new.
bool EmulatedPc::idle() {
  if (!presented_ || keys_down_.any() || !scheduled_.empty()) return false;
  if (!(vga_ == *presented_) || shows_blinking()) return false;
  return traffic_.repeats_before(frame_at(now_)) >= IDLE_AFTER_FRAMES;
}

}  // namespace pc
