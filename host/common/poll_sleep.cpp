/*
 * Turns an absolute steady-clock time into the relative time-out ppoll takes, or none at all.
 */
#include "host/common/poll_sleep.h"

#include <algorithm>
#include <ctime>

namespace host {

int sleep_until(std::span<pollfd> fds, std::optional<std::chrono::steady_clock::time_point> until) {
  using Clock = std::chrono::steady_clock;
  if (!until || *until == Clock::time_point::max()) return ::ppoll(fds.data(), fds.size(), nullptr, nullptr);
  // A time already past becomes zero, a poll that returns at once, since ppoll rejects a negative
  // time-out with EINVAL.
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::max(*until - Clock::now(), Clock::duration::zero()));
  const timespec timeout{static_cast<std::time_t>(left.count() / 1'000'000'000),
                         static_cast<long>(left.count() % 1'000'000'000)};
  return ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
}

}  // namespace host
