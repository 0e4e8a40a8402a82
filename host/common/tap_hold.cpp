/*
 * Keeps one entry for a key that is down, with the time of its first press. press() opens it;
 * release() either removes it or, when it comes too early, turns it into a due time. deadline()
 * then tells when take_due() next has a key to hand out.
 */
#include "host/common/tap_hold.h"

#include <algorithm>

namespace host {

void TapHold::press(std::uint16_t key, Time now) {
  const auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
  if (it == held_.end()) {
    held_.push_back({key, now, std::nullopt});
  } else {
    it->release_at.reset();  // down again before its release went out: one hold, from the first press
  }
}

bool TapHold::release(std::uint16_t key, Time now) {
  const auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
  // No entry, for example after clear(): nothing to wait for, so the release passes.
  if (it == held_.end()) return true;
  // Pressed at 0 and released at 10 ms, a key is due at 42.8 ms; released at 50 ms it goes at
  // once.
  const Time earliest = it->pressed + MINIMUM_KEY_HOLD;
  if (now >= earliest) {
    held_.erase(it);
    return true;
  }
  it->release_at = earliest;
  return false;
}

void TapHold::take_due(Time now, std::vector<std::uint16_t>& keys) {
  for (;;) {
    // erase() invalidates the iterators, so the search for the earliest starts afresh for the next
    // key.
    auto first = held_.end();
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->release_at && *it->release_at <= now &&
          (first == held_.end() || *it->release_at < *first->release_at))
        first = it;
    }
    if (first == held_.end()) return;
    keys.push_back(first->key);
    held_.erase(first);
  }
}

std::optional<TapHold::Time> TapHold::deadline() const {
  std::optional<Time> d;
  for (const Held& h : held_)
    if (h.release_at && (!d || *h.release_at < *d)) d = h.release_at;
  return d;
}

}  // namespace host
