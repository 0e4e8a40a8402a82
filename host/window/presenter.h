// The window and what is drawn in it: the 720x400 picture in a streaming texture, scaled to 4:3
// and letterboxed, crisp at any size (nearest-neighbour to the largest whole multiple, then one
// smooth step to the final size).
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "host/window/geometry.h"
#include "render/render.h"

namespace host::window {

class Presenter {
 public:
  // Opens the window; on failure returns null and says why in `error`.
  static std::unique_ptr<Presenter> create(std::string& error);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Shows `image`, of which only `changed` differs from the image shown last (w == 0: nothing).
  // Draws the whole window instead when it needs it (first frame, resized, uncovered).
  void show(const render::Image& image, Rect changed);
  // The window's contents were lost or its size changed: the next show draws everything.
  void invalidate() { whole_ = true; }
  bool needs_redraw() const { return whole_; }
  void toggle_fullscreen();

 private:
  Presenter() = default;
  bool update_geometry();
  void draw(Rect source_area, bool whole);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;   // 720x400, streaming
  SDL_Texture* enlarged_ = nullptr;  // the picture at a whole multiple, or null when not needed
  bool software_ = false;            // the renderer keeps the window's pixels between frames
  bool whole_ = true;
  int output_w_ = 0, output_h_ = 0;
  int factor_x_ = 0, factor_y_ = 0;
  Rect target_{};
};

}  // namespace host::window
