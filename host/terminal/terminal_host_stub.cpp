// Until the terminal host lands: no terminal is ever available.
#include "host/terminal/terminal_host.h"

namespace host::terminal {
bool terminal_available() { return false; }
int run() { return 1; }
}  // namespace host::terminal
