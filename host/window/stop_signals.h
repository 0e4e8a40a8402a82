// SIGINT, SIGTERM and SIGHUP ask the program to end; the handler only counts them, the host loop
// does the rest on the main thread.
#pragma once

namespace host::window {

class StopSignals {
 public:
  StopSignals();   // installs the handlers
  ~StopSignals();  // puts the previous ones back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Signals received since the handlers were installed.
  static int count();
};

}  // namespace host::window
