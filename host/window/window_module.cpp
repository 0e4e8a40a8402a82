// The window host as a module that velquorinth loads only when it may open a window, so that
// a run on a terminal never maps SDL and the display libraries. The module holds the window
// host alone: the program and the emulated PC stay in the executable, which hands the module
// the routine that runs them.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/window/window_host.h"

extern "C" {

// 1 when a window can be opened; else 0, with the reason in `error` (cut to fit, NUL-terminated).
__attribute__((visibility("default"))) int velquorinth_window_display_available(char* error,
                                                                                std::size_t size) {
  std::string reason;
  if (host::window::display_available(reason)) return 1;
  if (size > 0) {
    const std::size_t n = std::min(reason.size(), size - 1);
    std::memcpy(error, reason.data(), n);
    error[n] = '\0';
  }
  return 0;
}

__attribute__((visibility("default"))) int velquorinth_window_run(host::window::RunProgram run_program,
                                                                  const host::RunOptions* options) {
  return host::window::run(run_program, *options);
}
}
