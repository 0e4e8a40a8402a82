// The picture through an SDL renderer on the graphics card (SDL_RENDER_DRIVER names one): the
// changed part of the picture is updated in a texture, drawn whole each frame (nearest-neighbour
// to the largest whole multiple, then one linear step, letterboxed) and presented with vsync.
// Presenting waits for the refresh, so this display runs on the presenting thread, which makes
// and owns it.
#pragma once
#include <SDL.h>

#include <atomic>
#include <memory>
#include <string>

#include "host/window/frame_display.h"

namespace host::window {

class GpuDisplay final : public FrameDisplay {
 public:
  // On failure returns null and says why in `error`.
  static std::unique_ptr<GpuDisplay> create(SDL_Window* window, std::string& error);
  ~GpuDisplay() override;
  GpuDisplay(const GpuDisplay&) = delete;
  GpuDisplay& operator=(const GpuDisplay&) = delete;

  void show(const render::Image& image, Rect changed) override;
  bool needs_redraw() const override { return whole_; }
  // Any thread: the window's contents were lost or its size changed.
  void invalidate() override { whole_ = true; }

 private:
  GpuDisplay() = default;
  void update_geometry();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;   // 720x400, streaming
  SDL_Texture* enlarged_ = nullptr;  // the picture at a whole multiple, when needed
  std::atomic<bool> whole_{true};
  int output_w_ = 0, output_h_ = 0;
  int factor_x_ = 0, factor_y_ = 0;
  Rect target_{};
};

}  // namespace host::window
