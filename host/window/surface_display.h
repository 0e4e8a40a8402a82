// The picture on the window's own surface, scaled here (Scaler) and sent to the display server
// a rectangle at a time: only the part of the window that a frame changed is sent. No GPU and no
// graphics stack; the display server does not wait for its refresh, so this display never
// blocks the program.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "host/window/frame_display.h"
#include "render/scaler.h"

namespace host::window {

class SurfaceDisplay final : public FrameDisplay {
 public:
  explicit SurfaceDisplay(SDL_Window* window) : window_(window) {}

  void show(const render::Image& image, Rect changed) override;
  bool needs_redraw() const override { return whole_; }
  // The window's size or contents changed: the next show draws it whole.
  void invalidate() override { whole_ = true; }

 private:
  // The window's surface, made anew after a resize; false when there is none.
  bool surface_ready();

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;  // owned by the window
  int surface_w_ = 0, surface_h_ = 0;
  bool direct_ = false;                // the surface is 32-bit XRGB: scaled straight into it
  std::vector<std::uint32_t> canvas_;  // the scaled picture, when the surface is not 32-bit XRGB
  render::Scaler scaler_;
  std::atomic<bool> whole_{true};
};

}  // namespace host::window
