// Ending the program from outside the way a user would: Esc pressed and released again and
// again (the first closes a picture, the next ends the menu) until the program has ended.
// Counted in frames, since the program reads keys as levels once a frame.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace host::terminal {

class ShutdownSequence {
 public:
  static constexpr std::uint64_t frames_per_step = 4;  // Esc down 4 frames, then up 4 frames

  bool requested() const { return start_.has_value(); }
  void request(std::uint64_t frame);
  // Appends the set-1 byte due by `frame`: one step at a time, each at least frames_per_step
  // frames after the one before, even when frames come in a burst.
  void take(std::uint64_t frame, std::vector<std::uint8_t>& out);

 private:
  std::optional<std::uint64_t> start_;
  std::uint64_t next_due_ = 0;  // frame of the next step
  bool esc_down_ = false;
};

}  // namespace host::terminal
