// Until the window host lands: no display is ever available.
#include "host/window/window_host.h"

namespace host::window {
bool display_available() { return false; }
int run() { return 1; }
}  // namespace host::window
