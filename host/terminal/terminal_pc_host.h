// The pc::Host that draws on the terminal and turns its input into keyboard bytes. Everything
// runs on the program's thread; waiting is ppoll(2) on the terminal and the signal pipe, with a
// time-out only when something is due: the next frame, a key's release, the shut-down's next
// Esc, the show's next key, colours left a little behind.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/common/esc_shutdown.h"
#include "host/common/key_script.h"
#include "host/common/show_player.h"
#include "host/terminal/input_decoder.h"
#include "host/terminal/screen_encoder.h"
#include "host/terminal/signal_pipe.h"
#include "host/terminal/tty.h"
#include "pc/host.h"

namespace host::terminal {

// The terminal's title: the hint with the keys, and which row is out of sight, if one is.
std::string title_for(ScreenEncoder::Fit fit);

class TerminalPcHost final : public pc::Host {
 public:
  using Clock = std::chrono::steady_clock;

  // `show`: a key script to play, looping, until the user presses a key (show mode).
  TerminalPcHost(Tty& tty, SignalPipe& signals, ColourMode mode,
                 std::optional<std::vector<KeyEvent>> show = std::nullopt);

  void present(const pc::Frame& frame) override;
  void wait(Clock::time_point deadline, std::vector<std::uint8_t>& bytes) override;

  // Colours left behind by less than a visible step are sent this long after, at the latest.
  static constexpr std::chrono::milliseconds COLOUR_CATCH_UP{100};

 private:
  void handle_signals();
  void read_terminal(std::vector<std::uint8_t>& bytes);
  void pass_user_keys(std::vector<std::uint8_t>& bytes);
  void collect(Clock::time_point now, std::vector<std::uint8_t>& bytes);
  void end_from_outside();
  void draw(bool exact = false);
  [[noreturn]] void give_up();

  Tty& tty_;
  SignalPipe& signals_;
  ScreenEncoder encoder_;
  InputDecoder decoder_;
  EscShutdown shutdown_{4};  // Esc levels held four frames each
  std::optional<std::vector<KeyEvent>> script_;  // the show, until its first frame starts it
  std::optional<ShowPlayer> show_;
  const pc::VgaState* vga_ = nullptr;
  std::uint64_t frame_ = 0;
  std::optional<Clock::time_point> catch_up_at_;
  bool terminal_gone_ = false;
  bool redraw_ = false;
  std::string out_;
  std::vector<std::uint8_t> decoded_;
};

}  // namespace host::terminal
