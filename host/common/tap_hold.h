// The program reads keys as levels, once a frame: a key released before it has been down for
// three frames (a tap sent as press and release at once, as remote desktops, key remappers,
// on-screen keyboards and tools send them) stays down until then, so the program sees it. One
// rule for every host.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/frame_time.h"

namespace host {

// Three frames of the 70.087 Hz clock (42.8 ms).
inline constexpr std::chrono::nanoseconds MINIMUM_KEY_HOLD = 3 * frame_duration();

class TapHold {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // A press of `key` at `now`; a press of a key whose release is held back keeps it down.
  void press(std::uint16_t key, Time now);
  // A release of `key` at `now`: true when it goes to the program now, false when it is held
  // back until take_due() hands it out.
  bool release(std::uint16_t key, Time now);
  // Appends the keys whose held-back release is due by `now`, earliest first.
  void take_due(Time now, std::vector<std::uint16_t>& keys);
  // When the next held-back release is due, if any.
  std::optional<Time> deadline() const;
  // Every key was let go at once (focus lost, shutting down): nothing is held back any more.
  void clear() { held_.clear(); }

 private:
  struct Held {
    std::uint16_t key;
    Time pressed;
    std::optional<Time> release_at;
  };
  std::vector<Held> held_;
};

}  // namespace host
