// velquorinth: opens a window where there is a display, else draws on the terminal.
// VELQUORINTH_HOST=window|terminal forces one. The program itself reads no arguments.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"

int main() {
  const char* forced = std::getenv("VELQUORINTH_HOST");
  const std::string_view choice = forced != nullptr ? forced : "";
  if (choice == "window") {
    if (!host::window::display_available()) {
      std::fputs("velquorinth: VELQUORINTH_HOST=window, but no display can be opened\n", stderr);
      return 1;
    }
    return host::window::run();
  }
  if (choice == "terminal") {
    if (!host::terminal::terminal_available()) {
      std::fputs("velquorinth: VELQUORINTH_HOST=terminal, but there is no terminal (/dev/tty)\n", stderr);
      return 1;
    }
    return host::terminal::run();
  }
  if (!choice.empty()) {
    std::fprintf(stderr, "velquorinth: VELQUORINTH_HOST must be window or terminal, not '%s'\n", forced);
    return 1;
  }
  if (host::window::display_available()) return host::window::run();
  if (host::terminal::terminal_available()) return host::terminal::run();
  std::fputs("velquorinth: no display and no terminal to show the pack on\n", stderr);
  return 1;
}
