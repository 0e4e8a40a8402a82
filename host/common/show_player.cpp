/*
 * Plays a list of timed bytes in a loop. The next byte is given by next_ and round_, and its time
 * is worked out from start_, so moving start_ delays everything still to come. track() follows
 * each byte handed out, so that stop() can release what is down. The states run from Waiting
 * through start() to Playing; rewind() goes back to Waiting, but stop() is final.
 */
#include "host/common/show_player.h"

#include <algorithm>
#include <stdexcept>

#include "pc/time.h"

namespace host {

ShowPlayer::ShowPlayer(std::vector<KeyEvent> events) : events_(std::move(events)) {
  if (events_.empty()) throw std::invalid_argument("a show needs at least one event");
  // The events must be in frame order, so the last has the highest frame: 99 there makes a round
  // 100 frames.
  period_ = events_.back().frame + 1;
}

ShowPlayer::ShowPlayer(std::vector<KeyEvent> events, Time at) : ShowPlayer(std::move(events)) { start(at); }

void ShowPlayer::start(Time at) {
  if (state_ != State::Waiting) return;
  state_ = State::Playing;
  start_ = at;
}

ShowPlayer::Time ShowPlayer::time_of(std::size_t index, std::uint64_t round) const {
  // In nanoseconds from the start; a time past what the clock holds never comes.
  const auto frame =
      static_cast<unsigned __int128>(events_[index].frame) + static_cast<unsigned __int128>(round) * period_;
  // Multiplying before dividing rounds once per event, so rounding errors don't add up over the
  // rounds; the product can outgrow 64 bits.
  const auto ns = frame * static_cast<unsigned __int128>(pc::FRAME_TICKS) * 1'000'000'000u / pc::DOT_CLOCK_HZ;
  const auto room = static_cast<unsigned __int128>((Time::max() - start_).count());
  if (ns >= room) return Time::max();
  return start_ + Time::duration(static_cast<Time::rep>(ns));
}

void ShowPlayer::track(std::uint8_t byte) {
  if (byte == 0xE0) {
    e0_ = true;
    return;
  }
  if (byte == 0xE1) {  // Pause's sequence holds nothing
    e0_ = false;
    return;
  }
  // Press and release map to one number: E0 47 and E0 C7 both give 0x147, while a plain 47 gives
  // 0x47.
  const auto key = static_cast<std::uint16_t>((e0_ ? 0x100 : 0) | (byte & 0x7F));
  e0_ = false;
  const auto it = std::find(held_.begin(), held_.end(), key);
  if ((byte & 0x80) == 0) {
    if (it == held_.end()) held_.push_back(key);
  } else if (it != held_.end()) {
    held_.erase(it);
  }
}

void ShowPlayer::due(Time now, std::vector<std::uint8_t>& out) {
  if (playing()) {
    const Time next = time_of(next_, round_);
    // Moving start_ by the lateness makes the late byte due exactly now, so the loop below still
    // hands it out.
    if (next != Time::max() && now - next > LATE_LIMIT) start_ += now - next;
  }
  while (playing() && time_of(next_, round_) <= now) {
    out.push_back(events_[next_].byte);
    track(events_[next_].byte);
    if (++next_ == events_.size()) {
      next_ = 0;
      ++round_;
    }
  }
}

void ShowPlayer::due_frame(Time now, std::vector<std::uint8_t>& out) {
  if (!playing()) return;
  const Time due = time_of(next_, round_);
  if (due > now) return;
  const auto frame_ns = std::chrono::nanoseconds(pc::ticks_to_ns(pc::FRAME_TICKS));
  if (now - due > frame_ns) start_ += std::chrono::duration_cast<Time::duration>(now - due);
  const std::uint64_t frame = events_[next_].frame, round = round_;
  // Without the round check, a script whose events all share one frame would loop here without
  // end.
  while (playing() && round_ == round && events_[next_].frame == frame) {
    out.push_back(events_[next_].byte);
    track(events_[next_].byte);
    if (++next_ == events_.size()) {
      next_ = 0;
      ++round_;
    }
  }
}

std::optional<ShowPlayer::Time> ShowPlayer::deadline() const {
  if (!playing()) return std::nullopt;
  return time_of(next_, round_);
}

std::optional<ShowPlayer::Time> ShowPlayer::round_end() const {
  if (!playing()) return std::nullopt;
  // Round 1's time of an event at frame 0.
  const auto ns = static_cast<unsigned __int128>(period_) * static_cast<unsigned __int128>(pc::FRAME_TICKS) *
                  1'000'000'000u / pc::DOT_CLOCK_HZ;
  const auto room = static_cast<unsigned __int128>((Time::max() - start_).count());
  if (ns >= room) return Time::max();
  return start_ + Time::duration(static_cast<Time::rep>(ns));
}

void ShowPlayer::rewind() {
  if (state_ == State::Stopped) return;
  // start() acts only in Waiting, so this lets it set a new start_.
  state_ = State::Waiting;
  next_ = 0;
  round_ = 0;
  e0_ = false;
  held_.clear();
}

void ShowPlayer::stop(std::vector<std::uint8_t>& out) {
  if (!playing()) return;
  state_ = State::Stopped;
  for (const std::uint16_t key : held_) {
    if ((key & 0x100) != 0) out.push_back(0xE0);
    out.push_back(static_cast<std::uint8_t>((key & 0x7F) | 0x80));
  }
  held_.clear();
}

}  // namespace host
