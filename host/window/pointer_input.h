// The mouse in the window, as the program's keys: the wheel's notches are Up and Down presses
// (host/common/wheel_notches.h), a left click is Enter (on the menu only on the highlighted
// entry; never the click that only gave the window the focus), the right button Esc, each a
// tap held by the hosts' one tap rule. The cursor hides while the mouse rests (cursor_timer.h).
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/held_keys.h"
#include "host/common/run_options.h"
#include "host/common/wheel_notches.h"
#include "host/window/cursor_timer.h"
#include "pc/vga_state.h"

namespace host::window {

class PointerInput {
 public:
  using Time = std::chrono::steady_clock::time_point;
  // A press this soon after the window got the focus is the click that gave it.
  static constexpr std::chrono::milliseconds FOCUS_CLICK{300};
  // After the window changes size or place (full screen), motion is the window's, not the mouse's.
  static constexpr std::chrono::milliseconds SETTLE{400};

  // `click_counts` tells whether a click on a cell counts (none: everywhere).
  PointerInput(SDL_Window* window, ClickCounts click_counts);

  // An event of the mouse or the window's focus at `now`, on the screen `screen` shows (null
  // before the first frame); taps go to `keys` and `bytes`. True when the event was the mouse's.
  bool handle(const SDL_Event& event, Time now, const pc::VgaState* screen, HeldKeys& keys,
              std::vector<std::uint8_t>& bytes);
  // The wheel's presses due and the cursor's state at `now`.
  void tick(Time now, HeldKeys& keys, std::vector<std::uint8_t>& bytes);
  // The next of those, if any.
  std::optional<Time> deadline() const;
  // The window went full screen or back.
  void fullscreen(bool on, Time now);
  // Nothing waits (focus lost, shutting down).
  void clear() { wheel_.clear(); }

 private:
  void tap(const Key& key, Time now, HeldKeys& keys, std::vector<std::uint8_t>& bytes);
  void show_cursor(bool show);

  SDL_Window* window_;
  ClickCounts click_counts_;
  WheelNotches wheel_;
  CursorTimer cursor_;
  bool cursor_shown_ = true;
  bool started_ = false;
  std::optional<Time> settle_until_;  // motion before this comes from the window's own change
  std::optional<Time> focused_at_;
};

}  // namespace host::window
