/*
 * Draws the picture through a streaming texture that keeps its pixels between frames, so a show
 * need upload just the changed part. Each show first refits the geometry to the output size, then
 * uploads, enlarges into a second texture where one exists, and presents. The flag set by
 * invalidate() is the one state shared with other threads, and it forces a full upload.
 */
#include "host/window/gpu_display.h"

#include "host/window/geometry.h"

namespace host::window {

namespace {
constexpr int W = render::WIDTH, H = render::HEIGHT;
}

std::unique_ptr<GpuDisplay> GpuDisplay::create(SDL_Window* window, std::string& error) {
  // An early return destroys `d`, whose destructor frees whatever was made so far.
  std::unique_ptr<GpuDisplay> d(new GpuDisplay());
  d->renderer_ = SDL_CreateRenderer(
      window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (d->renderer_ == nullptr) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  d->picture_ = SDL_CreateTexture(d->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, W, H);
  if (d->picture_ == nullptr) {
    error = std::string("cannot make the picture texture: ") + SDL_GetError();
    return nullptr;
  }
  return d;
}

// Textures go first: destroying the renderer frees its textures too, which would leave these
// pointers dangling.
GpuDisplay::~GpuDisplay() {
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

void GpuDisplay::update_geometry() {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // factor_x_ is 0 only before the first pass, so that pass is never skipped.
  if (ow == output_w_ && oh == output_h_ && factor_x_ != 0) return;
  output_w_ = ow;
  output_h_ = oh;
  target_ = fit_4_3(ow, oh);
  const int fx = prescale_factor(target_.w, W), fy = prescale_factor(target_.h, H);
  const bool exact = target_.w == fx * W && target_.h == fy * H;
  // A 1600x1200 output gives factors 2 and 3: a 1440x1200 texture, then a linear stretch to 1600
  // wide.
  const bool direct = exact || (fx == 1 && fy == 1);
  if (enlarged_ != nullptr && (direct || fx != factor_x_ || fy != factor_y_)) {
    SDL_DestroyTexture(enlarged_);
    enlarged_ = nullptr;
  }
  factor_x_ = fx;
  factor_y_ = fy;
  if (!direct && enlarged_ == nullptr) {
    enlarged_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, fx * W, fy * H);
    if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  }
  // Whole multiples and the first step are nearest-neighbour; a picture shown below twice its
  // size goes straight to the smooth step.
  SDL_SetTextureScaleMode(picture_,
                          !exact && enlarged_ == nullptr ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void GpuDisplay::show(const render::Image& image, Rect changed) {
  update_geometry();
  // Read and cleared in one step before the upload, so an invalidate() arriving during it stays
  // set for the next show.
  if (whole_.exchange(false)) {
    SDL_UpdateTexture(picture_, nullptr, image.data(), W * 4);
  } else if (changed.w > 0) {
    const SDL_Rect r{changed.x, changed.y, changed.w, changed.h};
    SDL_UpdateTexture(picture_, &r, image.data() + static_cast<std::size_t>(r.y) * W + r.x, W * 4);
  }
  // The card draws the whole window each refresh; the texture holds the picture.
  SDL_Texture* shown = picture_;
  if (enlarged_ != nullptr) {
    SDL_SetRenderTarget(renderer_, enlarged_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = enlarged_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect dst{target_.x, target_.y, target_.w, target_.h};
  SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace host::window
