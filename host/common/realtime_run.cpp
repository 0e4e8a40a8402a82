#include "host/common/realtime_run.h"

#include "host/common/run_program.h"
#include "pc/emulated_pc.h"

namespace host {

int run_realtime(pc::Host& host) { return run_realtime(host, {}); }

int run_realtime(pc::Host& host, const std::function<void(const pc::EmulatedPc&)>& after) {
  for (;;) {
    pc::PcConfig config;
    config.clock = pc::ClockMode::RealTime;
    pc::EmulatedPc machine(config);
    machine.set_host(&host);
    try {
      const int status = run_program(machine);
      if (after) after(machine);
      return status;
    } catch (const pc::RestartRequested&) {
      // The host asked for the program afresh: a new PC, the program loaded again.
    }
  }
}

}  // namespace host
