#include "host/window/presenter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/window/window_icon.h"

namespace host::window {

namespace {

constexpr int W = render::WIDTH, H = render::HEIGHT;

Size desktop_default() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return default_window_size(0, 0);
  return default_window_size(usable.w, usable.h);
}

}  // namespace

std::unique_ptr<Presenter> Presenter::create(std::string& error) {
  std::unique_ptr<Presenter> p(new Presenter());
  // SDL's software renderer straight onto the window's shared-memory image, unless the user asks
  // for another with SDL_RENDER_DRIVER: it redraws only the part of the picture that changed, so
  // the pulsing menu costs a sliver of a core, and no OpenGL stack is loaded.
  if (std::getenv("SDL_RENDER_DRIVER") == nullptr) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  const Size size = desktop_default();
  p->window_ = SDL_CreateWindow("velquorinth 1997", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                size.w, size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (p->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(p->window_, 160, 120);
  set_window_icon(p->window_);
  // The emulated clock sets the pace, never the display's refresh.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (p->renderer_ == nullptr) p->renderer_ = SDL_CreateRenderer(p->window_, -1, 0);
  if (p->renderer_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(p->renderer_, &info) == 0) {
    p->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0;
  }
  p->picture_ = SDL_CreateTexture(p->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H);
  if (p->picture_ == nullptr) {
    error = std::string("cannot make the picture texture: ") + SDL_GetError();
    return nullptr;
  }
  return p;
}

Presenter::~Presenter() {
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

// Works out where the picture goes; true when that changed.
bool Presenter::update_geometry() {
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) SDL_GetWindowSize(window_, &ow, &oh);
  if (ow == output_w_ && oh == output_h_ && factor_x_ != 0) return false;
  output_w_ = ow;
  output_h_ = oh;
  target_ = fit_4_3(ow, oh);
  const int fx = prescale_factor(target_.w, W), fy = prescale_factor(target_.h, H);
  const bool exact = target_.w == fx * W && target_.h == fy * H;
  const bool direct = exact || (fx == 1 && fy == 1);
  if (enlarged_ != nullptr && (direct || fx != factor_x_ || fy != factor_y_)) {
    SDL_DestroyTexture(enlarged_);
    enlarged_ = nullptr;
  }
  factor_x_ = fx;
  factor_y_ = fy;
  if (!direct && enlarged_ == nullptr) {
    enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, fx * W, fy * H);
    if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  }
  // Whole multiples and the first step are nearest-neighbour; a picture shown below twice its
  // size goes straight to the smooth step.
  const bool smooth_direct = !exact && enlarged_ == nullptr;
  SDL_SetTextureScaleMode(picture_, smooth_direct ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return true;
}

void Presenter::show(const render::Image& image, Rect changed) {
  if (update_geometry()) whole_ = true;
  if (changed.w > 0) {
    const SDL_Rect r{changed.x, changed.y, changed.w, changed.h};
    SDL_UpdateTexture(picture_, &r, image.data() + static_cast<std::size_t>(r.y) * W + r.x, W * 4);
  } else if (whole_) {
    SDL_UpdateTexture(picture_, nullptr, image.data(), W * 4);
  }
  if (changed.w == 0 && !whole_) return;
  // Only the software renderer keeps the window's pixels from one frame to the next; with the
  // others every frame is drawn whole (the graphics card does the work).
  const bool whole = whole_ || !software_;
  draw(changed, whole);
  whole_ = false;
}

void Presenter::draw(Rect area, bool whole) {
  SDL_Rect source{0, 0, W, H};
  if (!whole) {
    // One pixel around the change, for the smooth step's neighbours.
    const int x0 = std::max(area.x - 1, 0), y0 = std::max(area.y - 1, 0);
    const int x1 = std::min(area.x + area.w + 1, W), y1 = std::min(area.y + area.h + 1, H);
    source = {x0, y0, x1 - x0, y1 - y0};
  }
  SDL_Texture* shown = picture_;
  if (enlarged_ != nullptr) {
    SDL_SetRenderTarget(renderer_, enlarged_);
    const SDL_Rect clip{source.x * factor_x_, source.y * factor_y_, source.w * factor_x_, source.h * factor_y_};
    SDL_RenderSetClipRect(renderer_, whole ? nullptr : &clip);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = enlarged_;
  }
  const SDL_Rect dst{target_.x, target_.y, target_.w, target_.h};
  if (whole) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  } else {
    auto lo = [](int v, int size, int out) { return static_cast<int>(static_cast<long>(v) * out / size); };
    auto hi = [](int v, int size, int out) {
      return static_cast<int>((static_cast<long>(v) * out + size - 1) / size);
    };
    const int x0 = target_.x + lo(source.x, W, target_.w) - 1;
    const int x1 = target_.x + hi(source.x + source.w, W, target_.w) + 1;
    const int y0 = target_.y + lo(source.y, H, target_.h) - 1;
    const int y1 = target_.y + hi(source.y + source.h, H, target_.h) + 1;
    const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
    SDL_RenderSetClipRect(renderer_, &clip);
  }
  SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderPresent(renderer_);
}

void Presenter::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  whole_ = true;
}

}  // namespace host::window
