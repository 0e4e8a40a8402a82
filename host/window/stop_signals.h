// SIGINT, SIGTERM and SIGHUP ask the program to end; the handler only counts them and wakes the
// host's sleep, the host loop does the rest on the program's thread.
#pragma once
#include "host/window/wakeup.h"

namespace host::window {

class StopSignals {
 public:
  explicit StopSignals(const Wakeup& wakeup);  // installs the handlers
  ~StopSignals();                              // puts the previous ones back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Signals received since the handlers were installed.
  static int count();
};

}  // namespace host::window
