// velquorinth: opens a window where there is a display, else draws on the terminal.
// VELQUORINTH_HOST=window|terminal forces one. The program itself reads no arguments.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "host/common/display.h"
#include "host/common/realtime_run.h"
#include "host/terminal/terminal_host.h"
#include "host/window_loader.h"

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
    return window.run(&host::run_realtime);
  }
  if (choice.empty() && host::display_named()) {  // a display is worth trying only where one is named
    const host::WindowModule window;
    if (window.display_available()) return window.run(&host::run_realtime);
  }
  if (host::terminal::terminal_available()) return host::terminal::run();
  if (choice == "terminal") {
    std::fputs("velquorinth: VELQUORINTH_HOST=terminal, but there is no terminal (/dev/tty)\n", stderr);
  } else {
    std::fputs("velquorinth: no display and no terminal to show the pack on\n", stderr);
  }
  return 1;
}
