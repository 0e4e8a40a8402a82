// A mouse wheel as the program's Up and Down keys: one press a notch, each a tap held by the
// hosts' one tap rule, and the next notch's press only once the program can take it as a
// press of its own (eight frames on, as a held key moves the menu's highlight), so no notch is
// lost in another's hold. A touchpad's stream of fractions adds up to whole notches; a few
// notches wait at most, so a fast spin is no storm of keys. Pure: the time is passed in.
#pragma once
#include <chrono>
#include <optional>

#include "host/common/frame_time.h"
#include "host/common/key_table.h"

namespace host {

class WheelNotches {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::nanoseconds SPACING = 8 * frame_duration();
  static constexpr int MOST_WAITING = 3;
  // Fractions older than this are dropped: a touchpad at rest starts afresh.
  static constexpr std::chrono::milliseconds FORGET{400};

  // The wheel turned by `notches` at `now`: positive towards the user (Down), negative away
  // (Up). Turning the other way drops what waits.
  void add(double notches, Time now);
  // The key whose press is due at `now`, if one is: the caller taps it (press and release).
  const Key* take_due(Time now);
  // When the next press is due, if one waits.
  std::optional<Time> deadline() const;
  // Nothing waits any more (focus lost, hidden, shutting down).
  void clear();

 private:
  double partial_ = 0;
  int waiting_ = 0;  // whole notches not pressed yet; the sign is the direction
  Time last_{};
  Time next_{};  // no press before this
};

}  // namespace host
