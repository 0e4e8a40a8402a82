// The page's keys as the PC keyboard sends them: make codes for presses and repeats, break
// codes for releases. A key let go before it was down for `minimum_hold_frames` frames (a tap
// sent by a tool, or a quick touch) stays down until then, since the program reads keys as
// levels once a frame. Pure: the frame number is passed in.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/common/key_table.h"

namespace host::web {

class WebKeyboard {
 public:
  static constexpr std::uint64_t minimum_hold_frames = 3;

  // A press or a repeat of the key `code` while frame `frame` is shown. Returns whether the pack
  // reads that key (the page then keeps it from the browser). A repeat of a key this keyboard
  // never saw pressed (held down before the program started) gives nothing.
  bool press(std::string_view code, bool repeat, std::uint64_t frame, std::vector<std::uint8_t>& out);
  // A release; a key whose press never reached the program gives nothing.
  bool release(std::string_view code, std::uint64_t frame, std::vector<std::uint8_t>& out);
  // The releases held back until frame `frame`.
  void release_due(std::uint64_t frame, std::vector<std::uint8_t>& out);
  // Lets go of every key at once (focus lost, page hidden).
  void release_all(std::vector<std::uint8_t>& out);
  bool any_held() const { return !held_.empty(); }

  // Whether the pack reads the key: Esc, Tab, Enter, the cursor block and its keypad twins.
  static bool used_by_pack(const Key& key);

 private:
  struct Held {
    const Key* key;
    std::uint64_t pressed_at;  // frame shown at the last press
    bool released = false;     // let go, its break code waits for the minimum hold
  };

  std::vector<Held> held_;
};

}  // namespace host::web
