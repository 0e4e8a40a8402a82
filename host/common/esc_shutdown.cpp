#include "host/common/esc_shutdown.h"

namespace host {

void EscShutdown::start(std::uint64_t frame) {
  if (active_) return;
  active_ = true;
  esc_down_ = false;
  next_at_ = frame;
  started_at_ = frame;
}

std::optional<std::uint8_t> EscShutdown::due(std::uint64_t frame) {
  if (!active_ || frame < next_at_) return std::nullopt;
  esc_down_ = !esc_down_;
  next_at_ = frame + hold_frames_;
  if (esc_down_) {
    ++presses_;
    return std::uint8_t{0x01};
  }
  return std::uint8_t{0x81};
}

}  // namespace host
