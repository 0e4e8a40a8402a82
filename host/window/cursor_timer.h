// When the window's mouse cursor hides: two seconds after it last moved, and at once when the
// window goes full screen; a move shows it again. Pure: the time is passed in.
#pragma once
#include <chrono>
#include <optional>

namespace host::window {

class CursorTimer {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds IDLE{2};

  // The mouse moved over the window at `now`: the cursor shows.
  void moved(Time now);
  // Full screen on or off at `now`: on hides the cursor at once; off shows it.
  void fullscreen(bool on, Time now);
  // Whether the cursor should show at `now`.
  bool visible(Time now) const;
  // When it hides next, while it shows.
  std::optional<Time> deadline() const;

 private:
  Time moved_{};
  bool hidden_now_ = false;  // hidden at once (full screen), until the next move
};

}  // namespace host::window
