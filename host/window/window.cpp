/*
 * Creates and owns the SDL window, and keeps the text for its title. create() needs SDL's video
 * started, since it sizes the window from the desktop. The destructor destroys the window unless
 * abandon() has cleared the pointer.
 */
#include "host/window/window.h"

#include "host/window/geometry.h"
#include "host/window/window_icon.h"

namespace host::window {

namespace {

Size desktop_default() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return default_window_size(0, 0);
  return default_window_size(usable.w, usable.h);
}

}  // namespace

std::unique_ptr<Window> Window::create(std::string& error) {
  std::unique_ptr<Window> w(new Window());
  const Size size = desktop_default();
  w->window_ = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 160, 120);
  set_window_icon(w->window_);
  return w;
}

Window::~Window() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void Window::name_shown(const std::string& name) {
  shown_name_ = name;
  title_ = name.empty() ? std::string(TITLE) : name + " \xC2\xB7 " + TITLE;
}

void Window::toggle_fullscreen() {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain fullscreen bit as well, so either kind of
  // fullscreen counts as on.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

long long Window::refresh_ns() const {
  SDL_DisplayMode mode{};
  // If the window's own mode gives no rate, the current mode of the display it is on is asked, or
  // display 0 when that is unknown.
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) {
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0 || mode.refresh_rate <= 0) return 0;
  }
  // Whole-number division rounds down: 60 Hz gives 16666666 ns.
  return 1'000'000'000LL / mode.refresh_rate;
}

}  // namespace host::window
