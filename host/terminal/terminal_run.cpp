// Entry points of the terminal host: the program on the controlling terminal.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/common/realtime_run.h"
#include "host/common/wakeup.h"
#include "host/terminal/stdout_capture.h"
#include "host/terminal/terminal_host.h"
#include "host/terminal/terminal_pc_host.h"
#include "host/terminal/tty.h"

namespace host::terminal {

namespace {

// The status a program gets when its farewell cannot be written: what its own print returns.
constexpr int FAREWELL_FAILED = 255;

}  // namespace

bool terminal_available() { return Tty::available(); }

int run(const RunOptions& options) {
  try {
    StdoutCapture capture;  // given back last, after the terminal
    int status = 0;
    {
      const Wakeup signals(Wakeup::Signals::Caught);
      Tty tty(title_for(ScreenEncoder::Fit::Whole));
      TerminalPcHost host(tty, signals, colour_mode_from(std::getenv("COLORTERM")), options.show);
      status = host::run_realtime(host);
    }
    std::string why;
    if (!capture.give_back(why)) {
      std::fprintf(stderr, "velquorinth: cannot write to standard output: %s\n", why.c_str());
      return FAREWELL_FAILED;
    }
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velquorinth: %s\n", e.what());
    return 1;
  }
}

}  // namespace host::terminal
