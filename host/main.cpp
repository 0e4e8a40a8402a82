// velquorinth: opens a window where there is a display, else draws on the terminal.
// VELQUORINTH_HOST=window|terminal forces one. The program itself reads no arguments.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/terminal/terminal_host.h"
#include "host/window_loader.h"

namespace {

// A display is worth trying only where the environment names one.
bool display_named() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return true;
  }
  return false;
}

}  // namespace

int main() {
  const char* forced = std::getenv("VELQUORINTH_HOST");
  const std::string_view choice = forced != nullptr ? forced : "";
  if (!choice.empty() && choice != "window" && choice != "terminal") {
    std::fprintf(stderr, "velquorinth: VELQUORINTH_HOST must be window or terminal, not '%s'\n", forced);
    return 1;
  }
  if (choice == "window") {
    const host::WindowModule window;
    if (!window.loaded()) {
      std::fprintf(stderr, "velquorinth: VELQUORINTH_HOST=window, but the window host cannot be loaded: %s\n",
                   window.error().c_str());
      return 1;
    }
    if (!window.display_available()) {
      std::fputs("velquorinth: VELQUORINTH_HOST=window, but no display can be opened\n", stderr);
      return 1;
    }
    return window.run();
  }
  if (choice.empty() && display_named()) {
    const host::WindowModule window;
    if (window.display_available()) return window.run();
  }
  if (host::terminal::terminal_available()) return host::terminal::run();
  if (choice == "terminal") {
    std::fputs("velquorinth: VELQUORINTH_HOST=terminal, but there is no terminal (/dev/tty)\n", stderr);
  } else {
    std::fputs("velquorinth: no display and no terminal to show the pack on\n", stderr);
  }
  return 1;
}
