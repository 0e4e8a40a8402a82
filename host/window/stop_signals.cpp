/*
 * Counts stop signals and wakes the waiting thread through the Wakeup. A signal handler gets no
 * object, so its state is file-wide and only one StopSignals may exist at a time.
 */
#include "host/window/stop_signals.h"

#include <csignal>

namespace host::window {

namespace {

volatile std::sig_atomic_t received = 0;
const Wakeup* volatile wake = nullptr;
constexpr int signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];

void on_signal(int) {
  received = received + 1;
  if (wake != nullptr) wake->notify();
}

}  // namespace

StopSignals::StopSignals(const Wakeup& wakeup) {
  received = 0;
  wake = &wakeup;
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a sleeping wait wakes up early
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &sa, &previous[i]);
}

StopSignals::~StopSignals() {
  // Handlers go back before wake is cleared, the reverse of the constructor's order.
  for (int i = 0; i < 3; ++i) sigaction(signals[i], &previous[i], nullptr);
  wake = nullptr;
}

int StopSignals::count() { return received; }

}  // namespace host::window
