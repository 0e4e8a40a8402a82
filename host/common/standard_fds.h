// Descriptors 0-2 kept taken for the process's life: a descriptor the program was started
// without is held by /dev/null, opened for reading only, so no pipe, display connection or file
// opened later takes its number, and a write to a closed standard output still fails.
#pragma once

namespace host {

void hold_standard_fds();

}  // namespace host
