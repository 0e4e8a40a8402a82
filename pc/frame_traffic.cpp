#include "pc/frame_traffic.h"

#include <limits>

namespace pc {

namespace {

// A 64-bit word mixed into a running digest (FNV-1a's prime, a final shift so that a change in
// any bit of the word reaches every bit of the digest).
std::uint64_t mixed(std::uint64_t digest, std::uint64_t word) {
  digest = (digest ^ word) * 0x100000001b3u;
  return digest ^ (digest >> 29);
}

}  // namespace

void FrameTraffic::note(std::int64_t frame, std::uint64_t access) {
  roll_to(frame);
  digest_ = mixed(digest_, access);
}

void FrameTraffic::input(std::int64_t frame) {
  roll_to(frame);
  input_ = true;
  digest_ = mixed(digest_, ~0ull);  // nor does the frame after it repeat this one
}

std::int64_t FrameTraffic::repeats_before(std::int64_t frame) {
  roll_to(frame);
  return repeats_;
}

void FrameTraffic::close_frame() {
  const bool repeated = have_previous_ && !input_ && digest_ == previous_;
  repeats_ = repeated ? repeats_ + 1 : 0;
  previous_ = digest_;
  have_previous_ = true;
  digest_ = EMPTY;
  input_ = false;
  ++frame_;
}

void FrameTraffic::roll_to(std::int64_t frame) {
  if (frame <= frame_) return;
  close_frame();
  if (frame <= frame_) return;
  close_frame();  // the first frame without accesses, compared with the last that had some
  // The rest repeat that empty frame, each the one before.
  const std::int64_t empty = frame - frame_;
  repeats_ = repeats_ > std::numeric_limits<std::int64_t>::max() - empty
                 ? std::numeric_limits<std::int64_t>::max()
                 : repeats_ + empty;
  frame_ = frame;
}

}  // namespace pc
