// The window host as a module that velquorinth loads only when it may open a window, so that
// a run on a terminal never maps SDL and the display libraries. The module holds the window
// host alone: the program and the emulated PC stay in the executable, which hands the module
// the routine that runs them.
#include "host/window/window_host.h"

extern "C" {

__attribute__((visibility("default"))) int velquorinth_window_display_available() {
  return host::window::display_available() ? 1 : 0;
}

__attribute__((visibility("default"))) int velquorinth_window_run(host::window::RunProgram run_program,
                                                                   const host::RunOptions* options) {
  return host::window::run(run_program, *options);
}

}
