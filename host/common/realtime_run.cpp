#include "host/common/realtime_run.h"

#include "host/common/run_program.h"
#include "pc/emulated_pc.h"

namespace host {

int run_realtime(pc::Host& host) {
  pc::PcConfig config;
  config.clock = pc::ClockMode::RealTime;
  pc::EmulatedPc machine(config);
  machine.set_host(&host);
  return run_program(machine);
}

}  // namespace host
