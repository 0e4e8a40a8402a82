/*
 * Sums wheel turns into a signed count of whole notches and pays them out as arrow keys. add()
 * fills the count, take_due() takes one off and sets the earliest time for the next.
 */
#include "host/common/wheel_notches.h"

#include <algorithm>
#include <cmath>

namespace host {

void WheelNotches::add(double notches, Time now) {
  if (!std::isfinite(notches) || notches == 0) return;
  if (now - last_ > FORGET) partial_ = 0;
  last_ = now;
  // partial_ and waiting_ share a sign, so their sum tells the old direction.
  if ((notches > 0) != (partial_ + waiting_ > 0) && (partial_ != 0 || waiting_ != 0)) {
    partial_ = 0;
    waiting_ = 0;
  }
  partial_ += notches;
  // Two turns of 0.6 make one notch and leave 0.2; trunc() does the same for negative turns.
  const double whole = std::trunc(partial_);
  partial_ -= whole;
  // Clamped while still a double, so a huge turn cannot overflow the int.
  waiting_ = static_cast<int>(std::clamp<double>(waiting_ + whole, -MOST_WAITING, MOST_WAITING));
}

const Key* WheelNotches::take_due(Time now) {
  if (waiting_ == 0 || now < next_) return nullptr;
  const bool down = waiting_ > 0;
  waiting_ += down ? -1 : 1;
  next_ = now + SPACING;
  return &key(down ? "ArrowDown" : "ArrowUp");
}

std::optional<WheelNotches::Time> WheelNotches::deadline() const {
  if (waiting_ == 0) return std::nullopt;
  return next_;
}

void WheelNotches::clear() {
  partial_ = 0;
  waiting_ = 0;
}

}  // namespace host
