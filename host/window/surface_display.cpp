/*
 * Draws the picture into the window's SDL surface on the CPU and sends the display server just the
 * part that changed. show() first has surface_ready() fetch the surface and learn its size and
 * pixel format, then scales either straight into its pixels or into canvas_, which is converted on
 * the way. whole_ links the calls: it starts set, a new size or invalidate() sets it again, and
 * the show() that repaints the full surface clears it.
 */
#include "host/window/surface_display.h"

#include <algorithm>
#include <span>

namespace host::window {

bool SurfaceDisplay::surface_ready() {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  // SDL's surface pointer is no longer valid after a resize, so it is fetched again before
  // anything touches it.
  if (surface_ == nullptr || w != surface_w_ || h != surface_h_ || whole_) {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return false;
    surface_w_ = surface_->w;
    surface_h_ = surface_->h;
    const Uint32 f = surface_->format->format;
    direct_ = f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888;
    if (!direct_) canvas_.assign(static_cast<std::size_t>(surface_w_) * surface_h_, 0xFF000000u);
    scaler_.set_target(fit_4_3(surface_w_, surface_h_));
    whole_ = true;
  }
  return surface_w_ > 0 && surface_h_ > 0;
}

void SurfaceDisplay::show(const render::Image& image, Rect changed) {
  if (!surface_ready()) return;
  const bool whole = whole_;
  if (whole) changed = {0, 0, render::WIDTH, render::HEIGHT};
  // An empty change still gets through on a whole redraw, because the rectangle was replaced just
  // above.
  if (changed.w <= 0) return;
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  Rect drawn;
  if (direct_) {
    auto* px = static_cast<std::uint32_t*>(surface_->pixels);
    // SDL gives the pitch in bytes and may pad rows, so the step between rows is counted in pixels
    // from the pitch, not taken from the width.
    const int pitch = surface_->pitch / 4;
    if (whole) SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    drawn = scaler_.draw(image, changed, std::span(px, static_cast<std::size_t>(pitch) * surface_h_), pitch);
  } else {
    if (whole) std::fill(canvas_.begin(), canvas_.end(), 0xFF000000u);
    drawn = scaler_.draw(image, changed, canvas_, surface_w_);
    // On a whole redraw the bars around the picture must reach the surface too, so everything is
    // converted, not just what the scaler drew.
    const Rect r = whole ? Rect{0, 0, surface_w_, surface_h_} : drawn;
    auto* dst = static_cast<std::uint8_t*>(surface_->pixels) +
                static_cast<std::ptrdiff_t>(r.y) * surface_->pitch + r.x * surface_->format->BytesPerPixel;
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                      canvas_.data() + static_cast<std::size_t>(r.y) * surface_w_ + r.x, surface_w_ * 4,
                      surface_->format->format, dst, surface_->pitch);
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  whole_ = false;
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (drawn.w > 0) {
    const SDL_Rect r{drawn.x, drawn.y, drawn.w, drawn.h};
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }
}

}  // namespace host::window
