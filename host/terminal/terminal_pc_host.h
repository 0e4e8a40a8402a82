// The pc::Host that draws on the terminal and turns its input into keyboard bytes. Everything
// runs on the program's thread; waiting is poll(2) on the terminal and the signal pipe.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/input_decoder.h"
#include "host/terminal/screen_encoder.h"
#include "host/common/esc_shutdown.h"
#include "host/terminal/signal_pipe.h"
#include "host/terminal/tty.h"
#include "pc/host.h"

namespace host::terminal {

class TerminalPcHost final : public pc::Host {
 public:
  TerminalPcHost(Tty& tty, SignalPipe& signals, ColourMode mode);

  void present(const pc::Frame& frame) override;
  void wait(std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& bytes) override;

 private:
  void handle_signals();
  void read_terminal(std::vector<std::uint8_t>& bytes);
  void end_from_outside();
  void draw();

  Tty& tty_;
  SignalPipe& signals_;
  ScreenEncoder encoder_;
  InputDecoder decoder_;
  EscShutdown shutdown_{4};  // Esc levels held four frames each
  const pc::VgaState* vga_ = nullptr;
  std::uint64_t frame_ = 0;
  bool terminal_gone_ = false;
  bool flags_pushed_ = false;
  bool redraw_ = false;
  std::string out_;
  std::vector<std::uint8_t> decoded_;
};

}  // namespace host::terminal
