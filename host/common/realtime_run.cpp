#include "host/common/realtime_run.h"

#include "host/common/run_program.h"
#include "pc/emulated_pc.h"

namespace host {

int run_realtime(pc::Host& host) {
  for (;;) {
    pc::PcConfig config;
    config.clock = pc::ClockMode::RealTime;
    pc::EmulatedPc machine(config);
    machine.set_host(&host);
    try {
      return run_program(machine);
    } catch (const pc::RestartRequested&) {
      // The host asked for the program afresh: a new PC, the program loaded again.
    }
  }
}

}  // namespace host
