// Show mode: a key script played in real time, looping, as if someone at the keyboard typed
// it: for a projector at a party. Frame F of the script is F frames of the emulated clock after
// the show began; after the script's last frame it begins again. The first key the user presses
// ends the show and hands the keyboard back: every key the script holds is let go.
//
// A host that wakes long after the next key was due was stopped (Ctrl+Z, SIGSTOP) or stalled:
// handing out at once what it missed would give the program a press and its release in one go,
// which it never sees, and the show would go on out of step (an Esc meant for a picture ending
// the pack). The show takes up where it was instead: the late key now, the rest keeping their
// spacing.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/frame_time.h"
#include "host/common/key_script.h"

namespace host {

class ShowPlayer {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // `events` in frame order (as parse_key_script gives them), not empty. One round lasts up to
  // the last event's frame, and the next begins one frame later. Nothing plays until start().
  explicit ShowPlayer(std::vector<KeyEvent> events);
  // Started at `at`.
  ShowPlayer(std::vector<KeyEvent> events, Time at);

  // The show begins at `at`: frame F of the script is F frames later. Later calls change nothing.
  void start(Time at);
  bool playing() const { return state_ == State::Playing; }
  // How late a key may be handed out on its own time; later, the show takes up where it was.
  static constexpr std::chrono::nanoseconds LATE_LIMIT = 2 * frame_duration();
  // Appends the bytes due by `now`, each once, in script order.
  void due(Time now, std::vector<std::uint8_t>& out);
  // When the next bytes are due; none before the start or once stopped.
  std::optional<Time> deadline() const;
  // The user took over: appends the releases of every key the script holds down, and stops.
  // Before the start nothing is held and nothing stops: the show still begins.
  void stop(std::vector<std::uint8_t>& out);

  // As due(), but only the bytes of the earliest script frame that is due; and when they come
  // more than a frame late (a page whose timers the browser held back), the rest of the script
  // waits as long, so every key keeps its frames apart from the next and a key the script lets
  // go a frame after pressing it is still seen.
  void due_frame(Time now, std::vector<std::uint8_t>& out);

  // Each loop afresh: the hosts run the program again from its start when a round ends, so
  // loop N shows what loop 1 showed. When the first round ends (one frame after the script's
  // last); none before the start or once stopped.
  std::optional<Time> round_end() const;
  // Back to before the start, nothing held: the next start() plays the script from its top.
  // Stopped stays stopped.
  void rewind();

 private:
  Time time_of(std::size_t index, std::uint64_t round) const;
  void track(std::uint8_t byte);

  enum class State { Waiting, Playing, Stopped };

  std::vector<KeyEvent> events_;
  State state_ = State::Waiting;
  Time start_{};
  std::uint64_t period_;  // frames a round lasts
  std::size_t next_ = 0;
  std::uint64_t round_ = 0;
  bool e0_ = false;                  // the last byte was the E0 prefix
  std::vector<std::uint16_t> held_;  // make codes held down, 0x100 | code for E0 keys
};

}  // namespace host
