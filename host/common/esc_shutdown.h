// Ends the program from outside (window closed, SIGINT, SIGTERM, SIGHUP) the way a user would:
// Esc pressed and released again and again, each level held for a few frames, since the program
// reads keys once a frame and the first Esc may only close a picture.
#pragma once
#include <cstdint>
#include <optional>

namespace host {

class EscShutdown {
 public:
  explicit EscShutdown(std::uint64_t hold_frames) : hold_frames_(hold_frames) {}

  bool active() const { return active_; }
  // Starts the sequence at the frame last shown; later calls change nothing.
  void start(std::uint64_t frame);
  // The Esc byte due by frame `frame`, if any; each is handed out once, at least hold_frames
  // after the one before, even when frames come in a burst.
  std::optional<std::uint8_t> due(std::uint64_t frame);
  // Esc presses handed out so far.
  int presses() const { return presses_; }

  // The program always ends once the motion under way ends (End on the tallest picture is 210
  // frames), so a program still running this long after the sequence began is stopped by
  // force: 20 seconds, with room to spare. The same rule for every host.
  static constexpr std::uint64_t GIVE_UP_FRAMES = 1402;
  bool overdue(std::uint64_t frame) const { return active_ && frame >= started_at_ + GIVE_UP_FRAMES; }

 private:
  std::uint64_t hold_frames_;
  bool active_ = false;
  bool esc_down_ = false;
  std::uint64_t next_at_ = 0;
  std::uint64_t started_at_ = 0;
  int presses_ = 0;
};

}  // namespace host
