// The pc::Host that draws on the terminal and turns its input into keyboard bytes. Everything
// runs on the program's thread; waiting is ppoll(2) on the terminal and the wake-up, with a
// time-out only when something is due: the next frame, a key's release, the shut-down's next
// Esc, the show's next key.
//
// While the screen's text stands still and only colours move (the highlight's glow), nothing
// needs showing every frame: the host then sleeps six frames at a time, and the PC
// computes the frames it slept through at once when it wakes, showing the last. Keys are handed
// over only once the PC has caught up with the wall clock, so the program sees each at the
// moment it came, as when the host wakes every frame; the frames after a key are shown one by
// one, so that what it does is drawn the frame it is done.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/common/esc_shutdown.h"
#include "host/common/key_script.h"
#include "host/common/show_player.h"
#include "host/common/wakeup.h"
#include "host/terminal/input_decoder.h"
#include "host/terminal/pixel_screen.h"
#include "host/terminal/screen_encoder.h"
#include "host/terminal/terminal_screenshot.h"
#include "host/terminal/tty.h"
#include "pc/host.h"

namespace host::terminal {

// The terminal's title: the hint with the keys, and which row is out of sight, if one is.
std::string title_for(ScreenEncoder::Fit fit);

class TerminalPcHost final : public pc::Host {
 public:
  using Clock = std::chrono::steady_clock;

  // `show`: a key script to play, looping, until the user presses a key (show mode).
  TerminalPcHost(Tty& tty, const Wakeup& signals, ColourMode mode,
                 std::optional<std::vector<KeyEvent>> show = std::nullopt);

  void present(const pc::Frame& frame) override;
  void wait(Clock::time_point deadline, std::vector<std::uint8_t>& bytes) override;
  // A show's round is over: the program starts again from its top, so each loop is the first.
  bool restart() override { return std::exchange(restart_, false); }

  // How often a screen whose text stands still is brought up to date: every six frames, about
  // 12 times a second, which still shows a glide of colour as a glide, for a sixth of the
  // terminal's updates and of the host's wake-ups.
  static constexpr int COLOUR_PACE_FRAMES = 6;
  // Frames without a change of text before the pace applies: a scroll changes text every other
  // frame and is shown frame by frame.
  static constexpr std::uint64_t STILL_TEXT_FRAMES = 3;
  // Frames after the one shown when a key is handed over that are shown one by one, unpaced:
  // the key goes in during the next frame at the latest, the program acts on it at the retrace
  // after, and that frame is drawn the moment it is complete.
  static constexpr std::uint64_t KEY_FRAMES = 3;
  // How long after the start the terminal's answers to the graphics questions count: a terminal
  // that answers later stays in text mode.
  static constexpr std::chrono::milliseconds GRAPHICS_PATIENCE{1000};

 private:
  void handle_signals();
  void read_terminal(std::vector<std::uint8_t>& bytes);
  void pass_user_keys(std::vector<std::uint8_t>& bytes);
  void collect(Clock::time_point now, bool behind, std::vector<std::uint8_t>& bytes);
  void end_from_outside();
  void suspend();
  void draw();
  void screenshot();
  void choose_pixels();
  std::pair<int, int> cell_pixels() const;
  void show_title();
  bool paced() const;
  [[noreturn]] void give_up();

  Tty& tty_;
  const Wakeup& signals_;
  ScreenEncoder encoder_;
  InputDecoder decoder_;
  EscShutdown shutdown_{4};         // Esc levels held four frames each
  std::optional<ShowPlayer> show_;  // started by frame 0
  bool restart_ = false;
  bool show_titled_ = false;  // the title says a show plays
  const pc::VgaState* vga_ = nullptr;
  std::uint64_t frame_ = 0;
  bool drawn_ = true;  // the terminal shows the last frame presented
  std::array<std::uint16_t, pc::SCREEN_CELLS> text_{};
  std::uint64_t text_changed_at_ = 0;  // the last frame whose text differed from the one before
  Clock::time_point paced_until_{};
  std::uint64_t unpaced_until_ = 0;    // no pacing before this frame: a key's effect is on its way
  std::vector<std::uint8_t> pending_;  // keys waiting for the PC to catch up
  TerminalScreenshot screenshots_;
  std::string shown_name_;  // the picture on screen, first in the title ("Dampflok / Kohlenklau")
  bool retitle_ = false;    // the name changed: the title follows at the next draw
  std::string message_;     // in the title until message_until_
  std::optional<Clock::time_point> message_until_;
  bool terminal_gone_ = false;
  bool redraw_ = false;
  std::string out_;
  const Clock::time_point started_ = Clock::now();
  bool pixels_chosen_ = false;
  std::optional<PixelScreen> pixels_;  // the VGA's pixels over the text, where the terminal shows pictures
  bool sixel_ = false;                 // drawn as sixel images (else kitty graphics)
  std::vector<std::uint8_t> decoded_;
};

}  // namespace host::terminal
