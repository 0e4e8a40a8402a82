// How the emulated clock follows the wall clock. At its own pace (the default) the emulated
// clock is the wall clock: 70.087 frames a second whatever the display does. Locked to the
// display, it runs one emulated frame for each display refresh: the time the program sees runs
// at `refresh` per frame from the moment the last frame was shown, and while a completed frame
// is still waiting for its refresh it stops short of completing the next, so every frame is
// shown exactly once. Thread-safe: the presenting side reports frames shown from its thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace host::window {

class Pace {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::nanoseconds;

  // The emulated clock's own rate.
  Pace() = default;
  // One emulated frame per refresh of `refresh`, starting at `start` (wall and emulated alike).
  // `lead`: how far past a frame's completion the emulated clock stands when that frame is
  // shown (half a frame where a display shows a frame at the refresh after it is completed,
  // none where it is shown the moment it is completed).
  Pace(Duration refresh, Duration lead, Time start);

  bool display_locked() const { return locked_; }

  // The emulated clock's time at wall time `wall`.
  Time now(Time wall) const;
  // The wall time at which the emulated clock reaches `at`; none while that cannot come before
  // the frame waiting for its refresh has been shown.
  std::optional<Time> wall_at(Time at) const;

  // Frame `number` is complete at emulated time `at` and waits to be shown.
  void completed(std::uint64_t number, Time at);
  // Frame `number` is on the display since wall time `wall`.
  void shown(std::uint64_t number, Time wall);
  // Nothing will be shown any more (the display is gone): the clock runs on freely.
  void release();

 private:
  Time now_locked(Time wall) const;

  bool locked_ = false;
  Duration refresh_{};
  Duration lead_{};
  mutable std::mutex mutex_;
  Time anchor_wall_{}, anchor_at_{};      // emulated anchor_at_ at wall anchor_wall_
  std::optional<std::uint64_t> waiting_;  // a completed frame not shown yet
  Time waiting_at_{};                     // when it was completed
  bool released_ = false;
};

}  // namespace host::window
