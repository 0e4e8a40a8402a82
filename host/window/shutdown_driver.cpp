/*
 * Once started, gives Esc's make byte 0x01 and break byte 0x81 in turn, the first at once.
 */
#include "host/window/shutdown_driver.h"

namespace host::window {

void ShutdownDriver::start(std::uint64_t frame) {
  if (active_) return;
  active_ = true;
  esc_down_ = false;
  next_at_ = frame;
}

std::optional<std::uint8_t> ShutdownDriver::due(std::uint64_t frame) {
  if (!active_ || frame < next_at_) return std::nullopt;
  esc_down_ = !esc_down_;
  // Counted from this call's frame, so a late call still leaves a full hold.
  next_at_ = frame + HOLD_FRAMES;
  if (esc_down_) {
    ++presses_;
    return std::uint8_t{0x01};
  }
  return std::uint8_t{0x81};
}

}  // namespace host::window
