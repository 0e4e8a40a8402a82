// The window host: the program in an SDL2 window.
#pragma once

namespace host::window {

// True when a display can be opened (SDL's own choice of video driver).
bool display_available();
// Runs the program in a window; returns its exit status.
int run();

}  // namespace host::window
