#include "host/window/window_host.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/common/display.h"
#include "host/common/quote.h"
#include "host/common/wakeup.h"
#include "host/window/display_choice.h"
#include "host/window/host_loop.h"
#include "host/window/trace_log.h"
#include "host/window/window.h"
#include "host/window/window_output.h"
#include "host/window/x11_connection.h"

namespace host::window {

namespace {

bool video_ready = false;
std::atomic<bool> display_gone{false};

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : nullptr;
}

// The display the environment names, for messages.
std::string display_name() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* v = env(var)) return v;
  return "";
}

bool init_video(std::string& error) {
  if (video_ready) return true;
  // The host handles SIGINT and SIGTERM itself, through the program's own shut-down.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "velquorinth");
  // A viewer waiting for a key lets the desktop blank the screen (show mode keeps it awake).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Keys are read as scan codes, never as text: Xlib's input method need not parse the locale's
  // compose table (a fifth of the start-up). A table the user names is left alone.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  // Only an X display named: straight to X, without probing for Wayland first.
  const bool x11_only =
      env("SDL_VIDEODRIVER") == nullptr && env("DISPLAY") != nullptr && env("WAYLAND_DISPLAY") == nullptr;
  if (x11_only) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // SDL says no more than that X is not there when only X was tried.
    error = "cannot open display " + display_name();
    if (!x11_only) error += std::string(" (") + SDL_GetError() + ")";
    return false;
  }
  // SDL falls back to drivers that show nothing when the named display is not there; those
  // count only when SDL_VIDEODRIVER asks for them by name.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "cannot open display " + display_name();
    return false;
  }
  video_ready = true;
  // With the display gone, SDL_Quit would talk to a dead server: the process ends without it.
  std::atexit([] {
    if (!display_gone) SDL_Quit();
  });
  return true;
}

// The display choice from the environment, once SDL knows which video driver it runs on.
bool choice_from_environment(DisplayChoice& choice, std::string& error) {
  const auto var = [](const char* name) -> std::string_view {
    const char* v = env(name);
    return v != nullptr ? v : "";
  };
  const char* driver = SDL_GetCurrentVideoDriver();
  const ChoiceInputs in{var("VELQUORINTH_PACE"), var("VELQUORINTH_DRAW"), var("SDL_RENDER_DRIVER"),
                        driver != nullptr && std::string_view(driver) == "x11"};
  return choose_display(in, choice, error);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "velquorinth: %s\n", message.c_str());
  return 1;
}

}  // namespace

bool display_available(std::string& error) {
  if (!host::display_named()) {
    error = "no display is named (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER)";
    return false;
  }
  return init_video(error);
}

int run(RunProgram run_program, const RunOptions& options) {
  std::string error;
  if (!init_video(error)) return fail(error);
  DisplayChoice choice;
  if (!choice_from_environment(choice, error)) return fail(error);
  TraceLog trace;
  if (const char* path = env("VELQUORINTH_TRACE"); path != nullptr && !trace.open(path, error)) {
    return fail("VELQUORINTH_TRACE: " + error);
  }
  // The window's own surface, drawn here and sent a changed rectangle at a time.
  if (choice.display != Drawing::Gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const auto window = Window::create(error);
  if (!window) return fail(error);
  if (options.show) SDL_DisableScreenSaver();

  // SIGINT, SIGTERM and SIGHUP end the pack through its own shut-down, on the program's thread.
  const Wakeup wakeup(Wakeup::Signals::Caught);
  const auto x11 = X11Connection::of(window->get(), wakeup);
  const auto output = WindowOutput::open(choice, *window, x11.get(), wakeup, trace, error);
  if (!output) return fail(error);

  int status = 0;
  bool lost = false;
  {
    HostLoop loop(
        HostParts{*window, *output, trace, wakeup, x11.get(), options.click_counts, options.screen_name},
        options.show);
    status = run_program(loop);
    lost = loop.display_lost();
  }
  if (lost && output->threaded()) {
    // The presenting thread may be stuck in a call on the dead connection: not waited for.
    std::fflush(stdout);
    std::_Exit(1);
  }
  std::fflush(stdout);  // the farewell is out before the window goes
  if (lost) {
    display_gone = true;
    return 1;  // the farewell is written; the pack could not be shown to its end
  }
  return status;
}

}  // namespace host::window
