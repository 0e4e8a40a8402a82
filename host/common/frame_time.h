// The emulated PC's frame clock in the steady clock's units, for hosts that pace or time by it.
#pragma once
#include <chrono>
#include <cstdint>

#include "pc/time.h"

namespace host {

// One frame: 14.268 ms.
constexpr std::chrono::nanoseconds frame_duration() { return pc::ticks_to_ns(pc::FRAME_TICKS); }

// From the program's start to the end of retrace `frame`, when that frame is complete.
inline std::chrono::nanoseconds frame_end(std::uint64_t frame) {
  return pc::ticks_to_ns(pc::retrace_end(static_cast<std::int64_t>(frame)));
}

}  // namespace host
