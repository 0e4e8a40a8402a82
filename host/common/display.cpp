/*
 * Tests only for a non-empty value; whether a display answers there is not tried.
 */
#include "host/common/display.h"

#include <cstdlib>
#include <initializer_list>

namespace host {

bool display_named() {
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return true;
  }
  return false;
}

}  // namespace host
