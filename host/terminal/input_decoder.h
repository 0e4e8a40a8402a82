// Turns the bytes a terminal sends into set-1 keyboard bytes: make codes for presses and
// repeats, break codes for releases. Pure: time is passed in, nothing is read or written.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/common/key_table.h"
#include "host/common/tap_hold.h"
#include "host/terminal/pixel_mode.h"

namespace host::terminal {

using Time = std::chrono::steady_clock::time_point;

class InputDecoder {
 public:
  // A lone Esc byte is the Esc key once this much time passed without the rest of a sequence.
  static constexpr std::chrono::milliseconds esc_timeout{40};
  // Without key releases from the terminal a key counts as held this long after its last press
  // or repeat (six frames).
  static constexpr std::chrono::milliseconds synthetic_hold{86};
  // With the kitty keyboard protocol releases are reported, but a release can still be lost
  // (focus moved away, bytes dropped): a key without any event for this long is let go.
  static constexpr std::chrono::milliseconds reported_hold_limit{1500};
  // The program reads keys as levels once a frame: a tap whose release follows its press at
  // once (as when keys are sent by a tool) still stays down for three frames, as in every host.
  static constexpr std::chrono::nanoseconds minimum_hold = MINIMUM_KEY_HOLD;

  // Outcome of the keyboard protocol query (`CSI ? u` followed by `CSI c`).
  enum class Probe { Waiting, Supported, Unsupported };

  // Decodes `bytes` that arrived at `now`; set-1 bytes are appended to `out`.
  void feed(std::span<const std::uint8_t> bytes, Time now, std::vector<std::uint8_t>& out);
  // Ends what timed out by `now`: a lone Esc, an unfinished sequence, synthetic holds.
  void expire(Time now, std::vector<std::uint8_t>& out);
  // When expire() next has something to do, if ever.
  std::optional<Time> deadline() const;
  // Releases every held key (focus lost, shutting down).
  void release_all(std::vector<std::uint8_t>& out);

  Probe probe() const { return probe_; }
  // What the terminal answered to the graphics questions of the probe (the graphics query, the
  // cell and text area sizes in pixels, sixel in the device attributes); complete once probe()
  // is no longer Waiting, as the device attributes are asked last.
  const GraphicsAnswers& graphics() const { return graphics_; }
  // The text area in pixels as the terminal reported it (CSI 4 ; height ; width t), or 0.
  std::pair<int, int> text_area_pixels() const { return text_area_; }
  // Ctrl+C was typed (the byte 0x03, or the keyboard protocol's Ctrl+C press) since the last
  // call: the user wants to leave. It is no key the program sees.
  bool take_interrupt() { return std::exchange(interrupt_, false); }
  // Ctrl+F5 was pressed since the last call: the host takes a screenshot. No key the program
  // sees either.
  bool take_screenshot() { return std::exchange(screenshot_, false); }
  // Ctrl+Z was typed (the byte 0x1A, or the keyboard protocol's Ctrl+Z press) since the last
  // call: the user wants the shell back for a while. No key the program sees.
  bool take_suspend() { return std::exchange(suspend_, false); }
  // The host pushed the protocol's flags: from now on releases are reported by the terminal.
  void set_releases_reported(bool on) { releases_reported_ = on; }
  bool any_held() const;

  static constexpr std::size_t key_count = 20;
  // The keys a terminal reports that the decoder turns into scan codes, by slot.
  static constexpr std::array<const Key*, key_count> keys = {
      &key("Escape"),    &key("Tab"),      &key("Enter"),     &key("NumpadEnter"), &key("Home"),
      &key("ArrowUp"),   &key("PageUp"),   &key("ArrowLeft"), &key("ArrowRight"),  &key("End"),
      &key("ArrowDown"), &key("PageDown"), &key("Numpad7"),   &key("Numpad8"),     &key("Numpad9"),
      &key("Numpad4"),   &key("Numpad6"),  &key("Numpad1"),   &key("Numpad2"),     &key("Numpad3"),
  };

 private:
  // String: inside an APC, DCS or OSC string, up to its terminator; StringEscape: an Esc in one.
  enum class State { Ground, Escape, Csi, Ss3, String, StringEscape };
  enum class Event { Press, Repeat, Release };

  void byte(std::uint8_t b, Time now, std::vector<std::uint8_t>& out);
  void dispatch_csi(std::uint8_t final_byte, Time now, std::vector<std::uint8_t>& out);
  void dispatch_string();
  void key_event(std::optional<std::size_t> key, Event event, Time now, std::vector<std::uint8_t>& out);

  State state_ = State::Ground;
  Time sequence_start_{};
  std::string params_;
  bool sequence_broken_ = false;  // intermediates or too many parameter bytes: dropped at the end
  Probe probe_ = Probe::Waiting;
  bool flags_reply_seen_ = false;
  GraphicsAnswers graphics_;
  std::pair<int, int> text_area_{0, 0};
  char string_kind_ = 0;  // '_' (APC), 'P' (DCS) or ']' (OSC)
  std::string string_;
  bool interrupt_ = false;
  bool screenshot_ = false;
  bool suspend_ = false;
  bool releases_reported_ = false;
  // Per slot, while the key is down: when a hold without a release runs out. The tap rule keys
  // the slots by their index.
  std::array<std::optional<Time>, key_count> held_until_{};
  TapHold taps_;
  std::vector<std::uint16_t> due_;
};

}  // namespace host::terminal
