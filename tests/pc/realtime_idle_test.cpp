// The real-time clock lets the host sleep: while the program waits for a key in a still picture
// and nothing on the screen can change, the host is asked to wait without a deadline, and no
// wait begins until a key comes; the key then reaches the program at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "content/pictures.h"
#include "host/common/run_program.h"
#include "pc/emulated_pc.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Wait {
  Clock::time_point began;
  bool without_deadline;
};

struct Shown {
  std::uint64_t frame;
  bool menu;  // the menu picture is on the screen
};

// Keys at fixed times after the start; every wait and every frame presented is recorded.
class ScriptedHost final : public pc::Host {
 public:
  struct Key {
    Clock::duration at;
    std::vector<std::uint8_t> bytes;
  };
  explicit ScriptedHost(std::vector<Key> keys) : keys_(std::move(keys)) {}

  void present(const pc::Frame& frame) override {
    if (start_ == Clock::time_point{}) start_ = Clock::now();
    const bool menu = std::memcmp(frame.vga->text.data(), menu_picture, 80 * 2) == 0;
    shown.push_back({frame.number, menu});
  }

  void wait(Clock::time_point deadline, std::vector<std::uint8_t>& bytes) override {
    waits.push_back({Clock::now(), deadline == Clock::time_point::max()});
    const Clock::time_point key_at =
        next_ < keys_.size() ? start_ + keys_[next_].at : Clock::time_point::max();
    std::this_thread::sleep_until(std::min(deadline, key_at));
    if (next_ < keys_.size() && Clock::now() >= key_at) {
      bytes = keys_[next_++].bytes;
      handed_at.push_back(static_cast<std::uint64_t>(pc::frame_at(pc::ns_to_ticks(Clock::now() - start_))));
    }
  }

  std::vector<Wait> waits;
  std::vector<Shown> shown;
  std::vector<std::uint64_t> handed_at;  // the frame (retraces begun) when each key was handed over
  Clock::time_point start_{};

 private:
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

TEST(RealTimeClock, AStillPictureWaitingForAKeyWakesNoHostUntilTheKeyComes) {
  // End selects the last entry, a still picture; Enter opens it; the still picture waits a
  // second; Esc closes it and Esc again ends the program.
  // clang-format off
  ScriptedHost host({
      {100ms, {0xE0, 0x4F}},  {200ms, {0xE0, 0xCF}},  // End
      {300ms, {0x1C}},        {350ms, {0x9C}},        // Enter
      {1600ms, {0x01}},       {1650ms, {0x81}},       // Esc: back to the menu
      {1800ms, {0x01}},       {1850ms, {0x81}},       // Esc: the end
  });
  // clang-format on
  pc::PcConfig config;
  config.clock = pc::ClockMode::RealTime;
  pc::EmulatedPc machine(config);
  machine.set_host(&host);
  EXPECT_EQ(host::run_program(machine), 18);

  // Between the picture's opening and the Esc at 1.6 s no wait begins, and the one under way
  // has no deadline.
  const auto quiet_from = host.start_ + 600ms, quiet_to = host.start_ + 1550ms;
  int begun = 0;
  bool sleeping_without_deadline = false;
  for (const Wait& w : host.waits) {
    if (w.began >= quiet_from && w.began < quiet_to) ++begun;
    if (w.began < quiet_from) sleeping_without_deadline = w.without_deadline;
  }
  EXPECT_EQ(begun, 0) << "waits begun while the still picture waited for a key";
  EXPECT_TRUE(sleeping_without_deadline);

  // The Esc release (the sixth key) brings the menu back within two frames of its arrival, as
  // the simulator shows it: a retrace for colour 5 and the scroll registers, one for the copy.
  ASSERT_EQ(host.handed_at.size(), 8u);
  const std::uint64_t released = host.handed_at[5];
  std::uint64_t menu_back = 0;
  for (const Shown& s : host.shown)
    if (s.frame > released && s.menu && menu_back == 0) menu_back = s.frame;
  EXPECT_GT(menu_back, released);
  EXPECT_LE(menu_back, released + 2) << "the menu came back late";
}

}  // namespace
