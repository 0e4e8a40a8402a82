// The window host's side of the PC: frames to the window's output, SDL's events to keyboard bytes,
// and the sleep between frames. The sleep is one ppoll on the display connection, the wake-up
// descriptor (signals, a frame shown) and the deadline; SDL's events are pumped only when the
// connection has something to read, so a still picture sleeps until a key or a signal.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "host/common/esc_shutdown.h"
#include "host/common/held_keys.h"
#include "host/common/show_player.h"
#include "host/common/wakeup.h"
#include "host/window/captures.h"
#include "host/window/pointer_input.h"
#include "host/window/shown_name.h"
#include "host/window/trace_log.h"
#include "host/window/window.h"
#include "host/window/window_output.h"
#include "host/window/x11_connection.h"
#include "pc/host.h"

namespace host::window {

struct HostParts {
  Window& window;
  WindowOutput& output;  // the emulated clock, the frame path and its display
  TraceLog& trace;
  const Wakeup& wakeup;
  X11Connection* x11;                  // null when the window is not on X: SDL's own wait instead
  ClickCounts click_counts = nullptr;  // where a click is Enter (none: everywhere)
  ScreenName screen_name = nullptr;    // the title's name of the picture shown (none: no name)
};

class HostLoop final : public pc::Host {
 public:
  HostLoop(const HostParts& parts, std::optional<std::vector<KeyEvent>> show);

  void present(const pc::Frame& frame) override;
  void wait(std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& bytes) override;
  std::chrono::steady_clock::time_point now() override { return p_.output.now(); }
  // A show's round is over: the program starts again from its top, so each loop is the first.
  bool restart() override { return std::exchange(restart_, false); }

  // The display connection was lost while the program ran.
  bool display_lost() const { return lost_; }

 private:
  using Time = std::chrono::steady_clock::time_point;

  void take_events(std::vector<std::uint8_t>& bytes);
  void handle(const SDL_Event& event, std::vector<std::uint8_t>& bytes);
  void key(const SDL_KeyboardEvent& key, std::vector<std::uint8_t>& bytes);
  void begin_shutdown(std::vector<std::uint8_t>& bytes);
  void check_lost(std::vector<std::uint8_t>& bytes);
  // Sleeps until wall time `until` (none: no deadline) or an event.
  void sleep(std::optional<Time> until, std::vector<std::uint8_t>& bytes);

  HostParts p_;
  std::optional<ShowPlayer> show_;  // started with the program, at frame 0
  Captures captures_;
  bool pump_ = true;  // the connection had something to read: SDL's events are pumped once
  bool lost_ = false;
  std::vector<std::uint8_t> pending_;  // bytes for the program from present(), handed over at the next wait
  HeldKeys keys_;
  PointerInput pointer_;
  ShownName shown_name_;
  const pc::VgaState* screen_ = nullptr;  // what the last frame showed
  EscShutdown shutdown_{3};               // Esc levels held three frames each
  bool end_requested_ = false;            // SIGINT, SIGTERM or SIGHUP came
  bool restart_ = false;
};

}  // namespace host::window
