#include "host/common/run_program.h"

#include "app/main.h"
#include "pc/console_runtime.h"

namespace host {

int run_program(pc::EmulatedPc& machine) {
  app::load_data();  // the same program image every run, as DOS would load it
  pc::PcScope scope(machine);
  machine.begin();
  pc::runtime::startup();
  const std::int16_t result = app::main();
  const int status = static_cast<std::uint16_t>(result) & 0xFF;
  machine.trace_exit(status);
  return status;
}

}  // namespace host
