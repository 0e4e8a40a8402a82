#include "host/window/window_host.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "host/common/display.h"
#include "host/common/quote.h"
#include "host/window/gpu_display.h"
#include "host/window/host_loop.h"
#include "host/window/inline_path.h"
#include "host/window/pace.h"
#include "host/window/paced_frames.h"
#include "host/window/presenting_thread.h"
#include "host/window/stop_signals.h"
#include "host/window/surface_display.h"
#include "host/window/trace_log.h"
#include "host/window/wakeup.h"
#include "host/window/window.h"
#include "host/window/x11_connection.h"
#include "host/window/x11_image_display.h"
#include "host/common/frame_time.h"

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

bool init_video(std::string& why) {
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
    why = "cannot open display " + display_name();
    if (!x11_only) why += std::string(" (") + SDL_GetError() + ")";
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
  // With the display gone, SDL_Quit would talk to a dead server: the process ends without it.
  std::atexit([] {
    if (!display_gone) SDL_Quit();
  });
  return true;
}

enum class PaceKind { Emulated, Display };

bool pace_from_environment(PaceKind& kind, std::string& error) {
  const char* v = env("VELQUORINTH_PACE");
  const std::string_view s = v != nullptr ? v : "emulated";
  if (s == "emulated") {
    kind = PaceKind::Emulated;
  } else if (s == "display") {
    kind = PaceKind::Display;
  } else {
    error = "VELQUORINTH_PACE must be emulated or display, not " + quoted(s);
    return false;
  }
  return true;
}

// A renderer on the graphics card only when SDL_RENDER_DRIVER names one.
bool wants_gpu() {
  const char* d = env("SDL_RENDER_DRIVER");
  return d != nullptr && std::string_view(d) != "software";
}

int fail(const std::string& message) {
  std::fprintf(stderr, "velquorinth: %s\n", message.c_str());
  return 1;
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
  std::string error;
  if (!init_video(error)) return fail(error);
  PaceKind pace_kind{};
  if (!pace_from_environment(pace_kind, error)) return fail(error);
  TraceLog trace;
  if (const char* path = env("VELQUORINTH_TRACE"); path != nullptr && !trace.open(path, error)) {
    return fail("VELQUORINTH_TRACE: " + error);
  }
  const bool gpu = wants_gpu();
  // The window's own surface, drawn here and sent a changed rectangle at a time.
  if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const auto window = Window::create(error);
  if (!window) return fail(error);
  if (options.show) SDL_DisableScreenSaver();

  const Wakeup wakeup;
  const StopSignals signals(wakeup);
  const auto x11 = X11Connection::of(window->get(), wakeup);

  // Display-locked: one emulated frame per refresh. The surface shows a frame the moment it is
  // complete; the GPU renderer at the refresh after it.
  std::unique_ptr<Pace> pace;
  const auto frame = host::frame_duration();
  if (pace_kind == PaceKind::Display) {
    long long refresh = window->refresh_ns();
    if (refresh <= 0) refresh = 1'000'000'000LL / 60;
    pace = std::make_unique<Pace>(std::chrono::nanoseconds(refresh), gpu ? frame / 2 : std::chrono::nanoseconds(0),
                                  std::chrono::steady_clock::now());
    trace.pace("display", 1e9 / static_cast<double>(refresh));
  } else {
    pace = std::make_unique<Pace>();
    trace.pace("emulated", 1e9 / static_cast<double>(frame.count()));
  }
  PacedFrames frames(*pace, wakeup);
  const ShownCallback shown = [&](std::uint64_t number, Rect area, std::chrono::steady_clock::time_point when) {
    trace.frame(number, area);
    frames.shown(number, when);
  };

  int status = 0;
  bool lost = false;
  const auto run_with = [&](FrameDisplay& display, FramePath& path) {
    frames.set_path(&path);
    HostLoop loop(
        HostParts{*window, display, path, frames, trace, wakeup, x11.get(), options.click_counts, options.screen_name},
        options.show);
    status = run_program(loop);
    lost = loop.display_lost();
    frames.set_path(nullptr);
  };
  if (gpu) {
    std::atomic<FrameDisplay*> made{nullptr};
    PresentingThread thread(
        [&](std::string& why) -> std::unique_ptr<FrameDisplay> {
          auto d = GpuDisplay::create(window->get(), why);
          made = d.get();
          return d;
        },
        shown);
    if (!thread.ready(error)) return fail(error);
    run_with(*made.load(), thread);
    if (lost) {
      // The presenting thread may be stuck in a call on the dead connection: not waited for.
      std::fflush(stdout);
      std::_Exit(1);
    }
  } else {
    // On X, an image of our own sent a rectangle at a time; elsewhere SDL's window surface.
    std::unique_ptr<FrameDisplay> display;
    if (x11) display = X11ImageDisplay::create(*x11);
    if (!display) display = std::make_unique<SurfaceDisplay>(window->get());
    InlinePath path(*display, shown);
    run_with(*display, path);
  }
  std::fflush(stdout);  // the farewell is out before the window goes
  if (lost) {
    display_gone = true;
    return 1;  // the farewell is written; the pack could not be shown to its end
  }
  return status;
}

}  // namespace host::window
