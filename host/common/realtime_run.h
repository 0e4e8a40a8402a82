// The program on an emulated PC whose clock is the wall clock, shown by a live host.
#pragma once
#include "pc/host.h"

namespace host {

// Runs the program to its end with `host` presenting frames and delivering keys; returns the
// exit status.
int run_realtime(pc::Host& host);

}  // namespace host
