// The window host: the program in an SDL2 window.
#pragma once
#include <string>

#include "host/common/run_options.h"
#include "pc/host.h"

namespace host::window {

// Runs the program on a live emulated PC shown by `host`; returns its exit status.
using RunProgram = int (*)(pc::Host& host);

// True when a display is named and SDL's video driver can open it (a driver that shows
// nothing counts only when SDL_VIDEODRIVER names it); else `error` says what is wrong, as in
// "cannot open display :1".
bool display_available(std::string& error);
// Opens the window and has `run_program` run the program in it; returns its exit status.
int run(RunProgram run_program, const RunOptions& options);

}  // namespace host::window
