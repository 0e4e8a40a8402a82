// What the program did with the machine, frame by frame: a digest of every port access (the
// port, what was written or what a read returned), every software interrupt (its registers in
// and out) and every keyboard byte, so that the real-time clock can tell when a frame repeated
// the one before it exactly.
#pragma once
#include <cstdint>

namespace pc {

class FrameTraffic {
 public:
  // One access of the program in `frame` (the number of retraces begun), as one word.
  void note(std::int64_t frame, std::uint64_t access);
  // A keyboard byte reached the program in `frame`: neither that frame nor the one after it
  // repeats the frame before.
  void input(std::int64_t frame);
  // How many frames in a row, ending with the one before `frame`, each repeated the frame
  // before it exactly, with no keyboard byte. Frames without any access repeat each other.
  std::int64_t repeats_before(std::int64_t frame);

 private:
  void roll_to(std::int64_t frame);
  void close_frame();

  static constexpr std::uint64_t EMPTY = 0xcbf29ce484222325u;  // the digest of no access
  std::int64_t frame_ = 0;                                     // the frame whose accesses are being taken in
  std::uint64_t digest_ = EMPTY;
  bool input_ = false;
  bool have_previous_ = false;
  std::uint64_t previous_ = 0;
  std::int64_t repeats_ = 0;
};

}  // namespace pc
