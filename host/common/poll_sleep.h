// The hosts' sleep: ppoll(2) on their descriptors until one is ready or a time comes.
#pragma once
#include <poll.h>

#include <chrono>
#include <optional>
#include <span>

namespace host {

// Sleeps until one of `fds` is ready (a negative descriptor is passed over) or `until` passes;
// none, or time_point::max(), sleeps without a time-out. Returns what ppoll returns: the number
// of descriptors ready, 0 at the time-out, -1 on an error or a signal (errno EINTR).
int sleep_until(std::span<pollfd> fds, std::optional<std::chrono::steady_clock::time_point> until);

}  // namespace host
