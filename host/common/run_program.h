// Runs the program on an emulated PC, as DOS would: its data as loaded, the runtime's start-up,
// then main.
#pragma once
#include "pc/emulated_pc.h"

namespace host {

// Returns the exit status (the low byte of what main returned). The machine's host, clock and
// trace are set by the caller.
int run_program(pc::EmulatedPc& machine);

}  // namespace host
