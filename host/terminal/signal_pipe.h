// Signals the host reacts to, turned into bytes on a self-pipe so the host's poll(2) wakes:
// window size changes, requests to end (SIGTERM, SIGHUP, SIGINT) and continuing after a stop.
#pragma once

namespace host::terminal {

struct PendingSignals {
  bool resized = false;
  bool end_requested = false;
  bool continued = false;
};

class SignalPipe {
 public:
  SignalPipe();  // installs the handlers; throws std::runtime_error when the pipe fails
  ~SignalPipe();  // puts the previous handlers back
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  int fd() const;  // readable when a signal came
  PendingSignals take();  // drains the pipe
};

}  // namespace host::terminal
