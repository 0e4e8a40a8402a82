// The window host's side of the PC: frames to the presenter, SDL events to keyboard bytes, and
// the sleep between frames (on SDL's event queue, never a busy loop).
#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/window/presenter.h"
#include "host/common/esc_shutdown.h"
#include "host/common/tap_hold.h"
#include "host/window/trace_log.h"
#include "pc/host.h"
#include "render/render.h"

namespace host::window {

class HostLoop final : public pc::Host {
 public:
  HostLoop(Presenter& presenter, TraceLog& trace);

  void present(const pc::Frame& frame) override;
  void wait(std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& bytes) override;

 private:
  void handle(const SDL_Event& event, std::vector<std::uint8_t>& bytes);
  void key(const SDL_KeyboardEvent& key, std::vector<std::uint8_t>& bytes);
  void release_all(std::vector<std::uint8_t>& bytes);
  void release_due_taps(std::vector<std::uint8_t>& bytes);
  void begin_shutdown(std::vector<std::uint8_t>& bytes);

  Presenter& presenter_;
  TraceLog& trace_;
  render::Renderer renderer_;
  bool shown_any_ = false;  // renderer_.image() is on the window
  std::uint64_t frame_ = 0;  // the last frame the machine completed
  std::vector<SDL_Scancode> held_;
  TapHold taps_;
  std::vector<std::uint16_t> due_;
  EscShutdown shutdown_{3};  // Esc levels held three frames each
  int signals_seen_ = 0;
};

}  // namespace host::window
