// Ends the program from outside (window closed, SIGINT, SIGTERM, SIGHUP) the way a user would:
// Esc pressed and released again and again, each level held for a few frames' time, since the
// program reads keys once a frame and the first Esc may only close a picture. Time is the
// host's clock, so the sequence goes on while the emulated PC sleeps for a key.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

namespace host {

class EscShutdown {
 public:
  using Time = std::chrono::steady_clock::time_point;

  // Each level held for the time of `hold_frames` frames.
  explicit EscShutdown(int hold_frames);

  bool active() const { return active_; }
  // Starts the sequence at `now`; later calls change nothing.
  void start(Time now);
  // The Esc byte due by `now`, if any; each is handed out once, at least the hold after the one
  // before, even when the host calls late.
  std::optional<std::uint8_t> due(Time now);
  // When the next byte is due; none while inactive.
  std::optional<Time> deadline() const;
  // Esc presses handed out so far.
  int presses() const { return presses_; }

  // The program always ends once the motion under way ends (End on the tallest picture takes
  // 210 frames, 3 s), so a program still running this long after the sequence began is stopped
  // by force, with room to spare. The same rule for every host.
  static constexpr std::chrono::seconds GIVE_UP_AFTER{20};
  bool overdue(Time now) const { return active_ && now - started_at_ >= GIVE_UP_AFTER; }
  // What a host does once overdue: says so on stderr, flushes standard output and exits with
  // status 1 at once (_Exit). No destructor or atexit handler runs, so a host restores what it
  // must (the terminal) before.
  [[noreturn]] static void give_up();

 private:
  std::chrono::nanoseconds hold_;
  bool active_ = false;
  bool esc_down_ = false;
  Time next_at_{};
  Time started_at_{};
  int presses_ = 0;
};

}  // namespace host
