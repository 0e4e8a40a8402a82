#include "host/window/pace.h"

#include <algorithm>

#include "host/common/frame_time.h"

namespace host::window {

namespace {

const Pace::Duration FRAME = host::frame_duration();

// d scaled by num / den without overflow for the spans that occur (hours at most).
Pace::Duration scale(Pace::Duration d, Pace::Duration num, Pace::Duration den) {
  return Pace::Duration(
      static_cast<std::int64_t>(static_cast<__int128>(d.count()) * num.count() / den.count()));
}

// The same, rounded up: the wall time at which the clock has surely reached a time.
Pace::Duration scale_up(Pace::Duration d, Pace::Duration num, Pace::Duration den) {
  const __int128 p = static_cast<__int128>(d.count()) * num.count();
  return Pace::Duration(static_cast<std::int64_t>((p + den.count() - 1) / den.count()));
}

}  // namespace

Pace::Pace(Duration refresh, Duration lead, Time start)
    : locked_(true), refresh_(refresh), lead_(lead), anchor_wall_(start), anchor_at_(start) {}

Pace::Time Pace::now_locked(Time wall) const {
  Time t = anchor_at_ + scale(std::max(wall - anchor_wall_, Duration::zero()), FRAME, refresh_);
  // A frame waiting for its refresh: the clock stands where that frame's showing would put it.
  if (waiting_ && !released_) t = std::min(t, waiting_at_ + lead_);
  return t;
}

Pace::Time Pace::now(Time wall) const {
  if (!locked_) return wall;
  const std::lock_guard lock(mutex_);
  return now_locked(wall);
}

std::optional<Pace::Time> Pace::wall_at(Time at) const {
  if (!locked_ || at == Time::max()) return at;
  const std::lock_guard lock(mutex_);
  if (waiting_ && !released_ && at > waiting_at_ + lead_) return std::nullopt;
  if (at <= anchor_at_) return anchor_wall_;
  return anchor_wall_ + scale_up(at - anchor_at_, refresh_, FRAME);
}

void Pace::completed(std::uint64_t number, Time at) {
  if (!locked_) return;
  const std::lock_guard lock(mutex_);
  waiting_ = number;
  waiting_at_ = at;
}

void Pace::shown(std::uint64_t number, Time wall) {
  if (!locked_) return;
  const std::lock_guard lock(mutex_);
  if (!waiting_ || *waiting_ != number) return;
  // From here on the clock runs from the frame's showing; it never runs back.
  const Time at = std::max(now_locked(wall), waiting_at_ + lead_);
  waiting_.reset();
  anchor_wall_ = wall;
  anchor_at_ = at;
}

void Pace::release() {
  if (!locked_) return;
  const std::lock_guard lock(mutex_);
  if (released_) return;
  released_ = true;
  waiting_.reset();
}

}  // namespace host::window
