#include "files/remove_on_signals.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

namespace files {

namespace {

// Names are written and cleared by the thread that stages and read by the handler, which may
// interrupt it anywhere: atomic pointers, no locks, no allocation.
std::array<std::atomic<const char*>, 4096> temporaries{};

void remove_and_end(int sig) {
  for (auto& slot : temporaries)
    if (const char* name = slot.load(std::memory_order_acquire)) ::unlink(name);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  ::raise(sig);  // delivered once the handler returns, since the signal is blocked in it
}

}  // namespace

void remove_staged_files_on_signals() {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = remove_and_end;
    sigemptyset(&sa.sa_mask);
    for (const int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, other);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
  }
}

int list_temporary(const char* path) {
  for (std::size_t i = 0; i < temporaries.size(); ++i) {
    const char* empty = nullptr;
    if (temporaries[i].compare_exchange_strong(empty, path, std::memory_order_acq_rel))
      return static_cast<int>(i);
  }
  return -1;
}

void drop_temporary(int slot) {
  if (slot >= 0) temporaries[static_cast<std::size_t>(slot)].store(nullptr, std::memory_order_release);
}

}  // namespace files
