// Entry points of the terminal host: the program on the controlling terminal.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "host/common/realtime_run.h"
#include "host/terminal/signal_pipe.h"
#include "host/terminal/stdout_capture.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_pc_host.h"
#include "host/terminal/tty.h"

namespace host::terminal {

bool terminal_available() { return Tty::available(); }

int run(const RunOptions& options) {
  (void)options;  // show mode: not yet played on the terminal
  try {
    StdoutCapture capture;  // given back last, after the terminal
    SignalPipe signals;
    Tty tty;
    TerminalPcHost host(tty, signals, colour_mode_from(std::getenv("COLORTERM")));
    return host::run_realtime(host);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velquorinth: %s\n", e.what());
    return 1;
  }
}

}  // namespace host::terminal
