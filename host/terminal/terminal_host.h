// The terminal host: the program on the controlling terminal.
#pragma once
#include "host/common/run_options.h"

namespace host::terminal {

// True when the process has a controlling terminal to draw on.
bool terminal_available();
// Runs the program on the terminal; returns its exit status.
int run(const RunOptions& options);

}  // namespace host::terminal
