// The keys down as the program sees them, for a host that gets presses and releases: make
// bytes for each press (a repeat too), break bytes for a release, and a tap's release held
// back by the hosts' one tap rule (tap_hold.h) until the program could see the key down.
// Pure: the time, on the clock the emulated PC follows, is passed in.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/key_table.h"
#include "host/common/tap_hold.h"

namespace host {

class HeldKeys {
 public:
  using Time = TapHold::Time;

  // A press or a repeat of `key` at `now`: its make bytes go to `out`, and the key is held
  // from its first press on.
  void press(const Key& key, Time now, std::vector<std::uint8_t>& out);
  // A release at `now`: its break bytes go to `out` now, or from release_due() once a tap has
  // been down long enough. A key not held (its press never reached the program) gives nothing.
  void release(const Key& key, Time now, std::vector<std::uint8_t>& out);
  // The break bytes of the releases held back until `now`, earliest first.
  void release_due(Time now, std::vector<std::uint8_t>& out);
  // When the next release held back is due, if one is.
  std::optional<Time> deadline() const { return taps_.deadline(); }
  // Lets go of every held key at once (focus lost, shutting down), in the order they were pressed.
  void release_all(std::vector<std::uint8_t>& out);

  bool held(const Key& key) const;
  bool any_held() const { return !held_.empty(); }

 private:
  std::vector<const Key*> held_;  // in the order of their first presses
  TapHold taps_;                  // keyed by the keys' USB usages
  std::vector<std::uint16_t> due_;
};

}  // namespace host
