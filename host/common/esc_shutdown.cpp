/*
 * Keeps a two-state clock: start() makes the first byte due at once, and each byte due() hands out
 * flips the Esc level and books the next.
 */
#include "host/common/esc_shutdown.h"

#include <cstdio>
#include <cstdlib>

#include "host/common/frame_time.h"

namespace host {

EscShutdown::EscShutdown(int hold_frames) : hold_(hold_frames * frame_duration()) {}

void EscShutdown::start(Time now) {
  if (active_) return;
  active_ = true;
  esc_down_ = false;
  next_at_ = now;
  started_at_ = now;
}

std::optional<std::uint8_t> EscShutdown::due(Time now) {
  if (!active_ || now < next_at_) return std::nullopt;
  esc_down_ = !esc_down_;
  // Counted from `now`, not from the old next_at_, so a late call never shortens the hold that
  // follows.
  next_at_ = now + hold_;
  if (esc_down_) {
    ++presses_;
    return std::uint8_t{0x01};
  }
  return std::uint8_t{0x81};
}

std::optional<EscShutdown::Time> EscShutdown::deadline() const {
  if (!active_) return std::nullopt;
  return next_at_;
}

void EscShutdown::give_up() {
  std::fputs("velquorinth: the program did not end when asked; stopping it\n", stderr);
  std::fflush(stdout);
  std::_Exit(1);
}

}  // namespace host
