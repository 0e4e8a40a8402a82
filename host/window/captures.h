// Screenshots and recordings from the window: Ctrl+F5 writes the frame on screen as a PNG in
// the user's pictures folder, Ctrl+Shift+F5 (or Ctrl+Alt+F5, where the X server does not take
// it to switch consoles) starts and stops an animated recording there. The
// program never sees F5 with Ctrl; the window's title says where a file went for a few seconds.
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "capture/live_recorder.h"
#include "host/window/window.h"
#include "pc/vga_state.h"
#include "render/render.h"

namespace host::window {

class Captures {
 public:
  using Time = std::chrono::steady_clock::time_point;

  explicit Captures(Window& window) : window_(window) {}

  // A key press the captures take; true when it is theirs (and never the program's).
  bool key(const SDL_KeyboardEvent& key, Time now);
  // Every frame the host is given: the one on screen, and the recording's.
  void frame(const pc::Frame& frame);
  // The window's title changed (window.h): shown now, with whatever else the title says.
  void title_changed();
  // The title back after its message, a recording's failure said, the recording's marker
  // brought to the second.
  void tick(Time now);
  std::optional<Time> deadline() const;
  // Whether a show plays, for the title.
  void show_playing(bool playing, Time now);
  // The display is gone: nothing more is said in the title.
  void abandon() { abandoned_ = true; }

 private:
  // Whether a key is F5 with Ctrl, pressed or released.
  static bool is_capture_key(const SDL_KeyboardEvent& key);
  void say(const std::string& message, Time now);
  // Sets the title from the show, the recording's marker and the message.
  void retitle(Time now);
  long long running_seconds() const;  // of the recording, whole; -1 when none runs

  Window& window_;
  pc::Frame shown_{};       // the machine's VGA as last presented, and its number from the first run's start
  std::uint64_t base_ = 0;  // frames of the runs before this one (a show starts the program again)
  capture::LiveRecorder recorder_;
  // The screenshots' own, made at the first: the presenting renderer may be on another thread.
  std::unique_ptr<render::Renderer> renderer_;
  std::optional<Time> title_until_;
  std::string message_;  // in the title until title_until_
  std::string title_;    // the title set last
  bool show_ = false;
  long long said_seconds_ = -1;  // the marker's running time in the title
  Time now_hint_{};              // the host's time at the last retitle, for the marker's deadline
  bool failure_said_ = false;
  bool abandoned_ = false;
};

}  // namespace host::window
