#include "host/window/window_host.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/common/display.h"
#include "host/window/host_loop.h"
#include "host/window/presenter.h"
#include "host/window/stop_signals.h"
#include "host/window/trace_log.h"

namespace host::window {

namespace {

bool video_ready = false;

bool init_video() {
  if (video_ready) return true;
  // The host handles SIGINT and SIGTERM itself, through the program's own shut-down.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "velquorinth");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  video_ready = true;
  std::atexit([] { SDL_Quit(); });
  return true;
}

}  // namespace

bool display_available() { return host::display_named() && init_video(); }

int run(RunProgram run_program, const RunOptions& options) {
  (void)options;  // show mode: not yet played in the window
  if (!init_video()) {
    std::fprintf(stderr, "velquorinth: cannot open the display: %s\n", SDL_GetError());
    return 1;
  }
  TraceLog trace;
  if (const char* path = std::getenv("VELQUORINTH_TRACE"); path != nullptr && *path != '\0') {
    std::string error;
    if (!trace.open(path, error)) {
      std::fprintf(stderr, "velquorinth: VELQUORINTH_TRACE: %s\n", error.c_str());
      return 1;
    }
  }
  std::string error;
  const auto presenter = Presenter::create(error);
  if (!presenter) {
    std::fprintf(stderr, "velquorinth: %s\n", error.c_str());
    return 1;
  }
  HostLoop loop(*presenter, trace);
  const StopSignals signals;
  const int status = run_program(loop);
  std::fflush(stdout);  // the farewell is out before the window goes
  return status;
}

}  // namespace host::window
