// The program on an emulated PC whose clock is the wall clock, shown by a live host.
#pragma once
#include "pc/host.h"

namespace host {

// Runs the program to its end with `host` presenting frames and delivering keys; returns the
// exit status. When the host asks for a restart (pc::Host::restart, a show's loop), the
// program is dropped where it stands and run again from its start on a fresh PC, frame 0 and
// all, its data as loaded.
int run_realtime(pc::Host& host);

}  // namespace host
