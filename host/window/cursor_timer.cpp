/*
 * Derives the cursor's visibility from the last move's time and a flag that overrides it.
 */
#include "host/window/cursor_timer.h"

namespace host::window {

void CursorTimer::moved(Time now) {
  moved_ = now;
  hidden_now_ = false;
}

void CursorTimer::fullscreen(bool on, Time now) {
  if (on) {
    hidden_now_ = true;
  } else {
    moved(now);
  }
}

bool CursorTimer::visible(Time now) const { return !hidden_now_ && now < moved_ + IDLE; }

// May already lie in the past once the idle time has run out.
std::optional<CursorTimer::Time> CursorTimer::deadline() const {
  if (hidden_now_) return std::nullopt;
  return moved_ + IDLE;
}

}  // namespace host::window
