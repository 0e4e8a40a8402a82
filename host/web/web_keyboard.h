// The page's keys as the PC keyboard sends them: make codes for presses and repeats, break
// codes for releases. A key let go before it was down for three frames (a tap sent by a tool,
// or a quick touch) stays down until then, by the hosts' one tap rule (host/common/held_keys.h).
// Pure: the time, on the clock the emulated PC follows, is passed in.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/common/held_keys.h"
#include "host/common/key_table.h"
#include "host/common/tap_hold.h"

namespace host::web {

class WebKeyboard {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::nanoseconds minimum_hold = MINIMUM_KEY_HOLD;

  // A press or a repeat of the key `code` at `now`. Returns whether the pack reads that key (the
  // page then keeps it from the browser). A repeat of a key this keyboard never saw pressed
  // (held down before the program started) gives nothing.
  bool press(std::string_view code, bool repeat, Time now, std::vector<std::uint8_t>& out);
  // A release; a key whose press never reached the program gives nothing.
  bool release(std::string_view code, Time now, std::vector<std::uint8_t>& out);
  // A press and a release at once (a wheel's notch): held by the tap rule. Nothing when the
  // key is held already.
  void tap(const Key& key, Time now, std::vector<std::uint8_t>& out);
  // The releases held back until `now`.
  void release_due(Time now, std::vector<std::uint8_t>& out);
  // When the next release held back is due, if one is.
  std::optional<Time> next_release() const;
  // Lets go of every key at once (focus lost, page hidden).
  void release_all(std::vector<std::uint8_t>& out);
  bool any_held() const { return held_.any_held(); }

  // Whether the pack reads the key: Esc, Tab, Enter, the cursor block and its keypad twins.
  static bool used_by_pack(const Key& key);

 private:
  HeldKeys held_;  // down as the program sees them
};

}  // namespace host::web
