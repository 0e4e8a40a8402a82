// The window itself: made at the default size for the desktop, titled with the keys a user
// needs, resizable, fullscreen on and off.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "host/common/title_hint.h"

namespace host::window {

// The title: the pack's name and, in the pack's language, the keys that work everywhere.
inline constexpr const char* TITLE = TITLE_HINT;

class Window {
 public:
  // Opens the window; on failure returns null and says why in `error`.
  static std::unique_ptr<Window> create(std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* get() const { return window_; }
  void toggle_fullscreen();
  // The title: TITLE, after the name of the picture shown when there is one
  // ("Dampflok / Kohlenklau · velquorinth 1997 · ..."). name_shown() sets it but does not show
  // it; whoever owns the title bar then (captures.h) does.
  const std::string& title() const { return title_; }
  // The name of the picture shown, or "".
  const std::string& shown_name() const { return shown_name_; }
  void name_shown(const std::string& name);
  // The display's refresh period in nanoseconds, or 0 when the display does not say.
  long long refresh_ns() const;
  // The window is never destroyed: its display connection is gone.
  void abandon() { window_ = nullptr; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  std::string title_ = TITLE;
  std::string shown_name_;
};

}  // namespace host::window
