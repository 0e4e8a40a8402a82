// The pack's icon on the window: the same picture as the desktop's icons, made at build time.
#pragma once
#include <SDL.h>

namespace host::window {

// Gives `window` the pack's icon; a window manager that shows none loses nothing.
void set_window_icon(SDL_Window* window);

}  // namespace host::window
