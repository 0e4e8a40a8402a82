// Whether the environment names a display a window could open on.
#pragma once

namespace host {

// DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER is set and not empty.
bool display_named();

}  // namespace host
