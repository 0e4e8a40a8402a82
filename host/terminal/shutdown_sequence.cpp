/*
 * Alternates Esc's press and release bytes once requested: asked at frame 100 and polled every
 * frame, take() gives 0x01 at 100, 0x81 at 104.
 */
#include "host/terminal/shutdown_sequence.h"

namespace host::terminal {

void ShutdownSequence::request(std::uint64_t frame) {
  if (start_) return;
  start_ = frame;
  next_due_ = frame;
}

void ShutdownSequence::take(std::uint64_t frame, std::vector<std::uint8_t>& out) {
  if (!start_ || frame < next_due_) return;
  out.push_back(esc_down_ ? 0x81 : 0x01);
  esc_down_ = !esc_down_;
  next_due_ = frame + frames_per_step;
}

}  // namespace host::terminal
