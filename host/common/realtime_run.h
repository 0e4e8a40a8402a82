// The program on an emulated PC whose clock is the wall clock, shown by a live host.
#pragma once
#include <functional>

#include "pc/host.h"

namespace pc {
class EmulatedPc;
}

namespace host {

// Runs the program to its end with `host` presenting frames and delivering keys; returns the
// exit status. When the host asks for a restart (pc::Host::restart, a show's loop), the
// program is dropped where it stands and run again from its start on a fresh PC, frame 0 and
// all, its data as loaded.
int run_realtime(pc::Host& host);
// The same; then `after` is called with the machine as the program left it, before it goes
// (a host that shows the last screen once more).
int run_realtime(pc::Host& host, const std::function<void(const pc::EmulatedPc&)>& after);

}  // namespace host
