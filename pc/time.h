// The emulated PC's clock: one VGA mode-3 refresh is 449 lines of 900 dots at 28.322 MHz.
#pragma once
#include <chrono>
#include <cstdint>

namespace pc {

// Time on the emulated PC, counted in dot clocks from the moment the program starts.
using Ticks = std::int64_t;

inline constexpr Ticks DOT_CLOCK_HZ = 28'322'000;
inline constexpr Ticks FRAME_TICKS = 449 * 900;  // 404100 dots, 14.268 ms, 70.087 Hz
inline constexpr Ticks HALF_FRAME_TICKS = FRAME_TICKS / 2;
inline constexpr Ticks RETRACE_TICKS = 2 * 900;  // vertical sync: two lines

// Retrace F begins half a frame before the F-th frame boundary, so the program starts half a
// frame before retrace 1.
constexpr Ticks retrace_start(std::int64_t frame) { return frame * FRAME_TICKS - HALF_FRAME_TICKS; }
constexpr Ticks retrace_end(std::int64_t frame) { return retrace_start(frame) + RETRACE_TICKS; }

// Number of retraces begun at time t (the frame number of the trace).
constexpr std::int64_t frame_at(Ticks t) {
  const Ticks shifted = t + HALF_FRAME_TICKS;
  return shifted >= 0 ? shifted / FRAME_TICKS : -1;
}

constexpr bool in_retrace(Ticks t) {
  const std::int64_t f = frame_at(t);
  return t < retrace_end(f);
}

// The next retrace edge strictly after t: a start when no retrace is in progress, else an end.
constexpr Ticks next_edge(Ticks t) {
  const std::int64_t f = frame_at(t);
  return t < retrace_end(f) ? retrace_end(f) : retrace_start(f + 1);
}

// A time that never comes: a wait for it ends only with input.
inline constexpr Ticks NEVER = INT64_MAX;

constexpr std::chrono::nanoseconds ticks_to_ns(Ticks t) {
  return std::chrono::nanoseconds(
      static_cast<std::int64_t>(static_cast<__int128>(t) * 1'000'000'000 / DOT_CLOCK_HZ));
}

constexpr Ticks ns_to_ticks(std::chrono::nanoseconds ns) {
  return static_cast<Ticks>(static_cast<__int128>(ns.count()) * DOT_CLOCK_HZ / 1'000'000'000);
}

}  // namespace pc
