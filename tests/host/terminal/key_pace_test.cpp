// The terminal host draws what a key does in the frame the program does it: the host's colour
// pace (a sleep of six frames while only colours move) never holds a key's effect back. The host
// runs in a child whose controlling terminal is a pseudo-terminal this test plays; frames are
// counted on the emulated clock, from the last frame presented when the host handed the key over
// to the last frame presented when the host drew the highlight's move: a frame or two when it is
// drawn at once, six or more when it waited for the pace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/common/realtime_run.h"
#include "host/common/wakeup.h"
#include "host/terminal/terminal_pc_host.h"
#include "host/terminal/tty.h"
#include "tests/support/forked_child.h"

namespace {

using namespace std::chrono_literals;
using host::terminal::TerminalPcHost;

// Counts, around the terminal host, the frames between a key's handover and the draw of its
// effect.
class CountingHost final : public pc::Host {
 public:
  explicit CountingHost(TerminalPcHost& inner) : inner_(inner) {}

  void present(const pc::Frame& frame) override {
    const bool changed = std::memcmp(text_.data(), frame.vga->text.data(), sizeof text_) != 0;
    std::memcpy(text_.data(), frame.vga->text.data(), sizeof text_);
    last_ = frame.number;
    if (changed && key_frame_ && !moved_) moved_ = true;
    inner_.present(frame);
  }

  void wait(std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& bytes) override {
    // The host draws the last frame presented as the wait begins.
    if (moved_) {
      counts.push_back(static_cast<int>(last_ - *key_frame_));
      key_frame_.reset();
      moved_ = false;
    }
    inner_.wait(deadline, bytes);
    for (std::size_t i = 1; i < bytes.size(); ++i) {
      const bool arrow_press = bytes[i - 1] == 0xE0 && (bytes[i] == 0x48 || bytes[i] == 0x50);
      if (arrow_press && !key_frame_) key_frame_ = last_;
    }
  }

  std::chrono::steady_clock::time_point now() override { return inner_.now(); }

  std::vector<int> counts;  // for each arrow key, frames from its handover to its effect's draw

 private:
  TerminalPcHost& inner_;
  std::array<std::uint16_t, pc::SCREEN_CELLS> text_{};
  std::uint64_t last_ = 0;
  std::optional<std::uint64_t> key_frame_;
  bool moved_ = false;
};

// Plays the terminal on the master side: answers the keyboard protocol query (no kitty
// protocol), reads everything the host writes, sends Down and Up in turn on the menu, well
// apart, then a lone Esc, which ends the program.
void play_terminal(int master, const std::atomic<bool>& done, int keys) {
  std::string seen;
  bool answered = false;
  auto pump = [&](std::chrono::milliseconds for_how_long) {
    const auto end = std::chrono::steady_clock::now() + for_how_long;
    while (!done && std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      char buf[65536];
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return;
      if (!answered) {
        seen.append(buf, static_cast<std::size_t>(n));
        if (seen.find("\x1b[c") != std::string::npos) {
          answered = true;
          (void)!::write(master, "\x1b[?62;22c", 9);
        }
      }
    }
  };
  pump(1500ms);  // the query answered, the menu up, the pulse at its pace
  for (int i = 0; i < keys && !done; ++i) {
    (void)!::write(master, i % 2 == 0 ? "\x1bOB" : "\x1bOA", 3);
    pump(400ms);
  }
  (void)!::write(master, "\x1b", 1);
  pump(10s);
}

// The child's body: the host on the pseudo-terminal, run to the program's end; the median count
// of frames (200 and more: the run failed).
int run_host(int slave, int keys) {
  if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) return 201;
  const int null = ::open("/dev/null", O_WRONLY);
  if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) return 202;  // the farewell goes nowhere
  std::vector<int> counts;
  try {
    const host::Wakeup signals(host::Wakeup::Signals::Caught);
    host::terminal::Tty tty("key pace");
    TerminalPcHost terminal(tty, signals, host::terminal::ColourMode::TrueColour);
    CountingHost counting(terminal);
    if (host::run_realtime(counting) != 18) return 203;
    counts = counting.counts;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 204;
  }
  std::fprintf(stderr, "frames from each key's handover to the draw of its effect:");
  for (const int c : counts) std::fprintf(stderr, " %d", c);
  std::fprintf(stderr, "\n");
  if (static_cast<int>(counts.size()) != keys) return 205;
  std::sort(counts.begin(), counts.end());
  return std::min(counts[counts.size() / 2], 199);
}

TEST(TerminalKeyPace, AKeysEffectIsDrawnInTheFrameItIsMade) {
  constexpr int keys = 7;
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  std::atomic<bool> done = false;
  std::thread terminal(play_terminal, master, std::cref(done), keys);
  const int median = testing_support::in_child({}, [&] {
    ::close(master);
    return run_host(slave, keys);
  });
  done = true;
  terminal.join();
  ::close(slave);
  ::close(master);
  ASSERT_LT(median, 200) << "the host's run failed (" << median << ")";
  // The key goes in within the frame after the last one shown, the program acts at the retrace
  // after that, and that frame is drawn when it is complete: two frames, with one to spare.
  EXPECT_LE(median, 3) << "frames from a key to the draw of what it did";
}

}  // namespace
