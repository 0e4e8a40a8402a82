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

// The display the environment names, for messages.
std::string display_name() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return "";
}

bool init_video(std::string& why) {
  if (video_ready) return true;
  // The host handles SIGINT and SIGTERM itself, through the program's own shut-down.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "velquorinth");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = "cannot open display " + display_name() + " (" + SDL_GetError() + ")";
    return false;
  }
  // SDL falls back to drivers that show nothing when the named display is not there; those
  // count only when SDL_VIDEODRIVER asks for them by name.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = "cannot open display " + display_name();
    return false;
  }
  video_ready = true;
  std::atexit([] { SDL_Quit(); });
  return true;
}

}  // namespace

bool display_available(std::string& why) {
  if (!host::display_named()) {
    why = "no display is named (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER)";
    return false;
  }
  return init_video(why);
}

int run(RunProgram run_program, const RunOptions& options) {
  (void)options;  // show mode: not yet played in the window
  std::string why;
  if (!init_video(why)) {
    std::fprintf(stderr, "velquorinth: %s\n", why.c_str());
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
