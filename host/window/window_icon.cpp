#include "host/window/window_icon.h"

#include <cstdint>
#include <vector>

// Made by velq-icon at build time (tools/look/icon.h): the icon's side and its pixels.
extern const int velquorinth_icon_size;
extern const std::uint32_t velquorinth_icon_pixels[];

namespace host::window {

void set_window_icon(SDL_Window* window) {
  const int size = velquorinth_icon_size;
  // SDL copies the pixels; the surface only borrows this buffer for the call.
  std::vector<std::uint32_t> pixels(velquorinth_icon_pixels, velquorinth_icon_pixels + size * size);
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace host::window
