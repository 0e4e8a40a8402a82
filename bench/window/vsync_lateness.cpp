// How late the program's passes come while a presenting thread shows its frames on a display
// whose present blocks until the refresh (a fake one at 60 and 75 Hz): the time from the moment
// the emulated clock completes each frame to the moment the frame is handed over. Run by hand:
//   build/release/bench/window/vsync_lateness
#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/host/window/fake_vsync_host.h"

int main() {
  for (const int hz : {60, 75}) {
    window_test::PacedRun run;
    window_test::run(hz, false, run);
    std::vector<double> late;
    for (const auto& [n, at] : run.r.completed) {
      if (at >= run.r.shutdown_at) break;
      const auto due = run.start + host::frame_end(n);
      late.push_back(std::chrono::duration<double, std::milli>(at - due).count());
    }
    std::sort(late.begin(), late.end());
    if (late.empty()) return 1;
    const auto q = [&](double f) { return late[static_cast<std::size_t>(f * static_cast<double>(late.size() - 1))]; };
    const auto over = std::count_if(late.begin(), late.end(), [](double l) { return l > 2.0; });
    std::printf("%d Hz vsync present: %zu passes, lateness median %.3f ms, 99%% %.3f ms, largest %.3f ms, %ld over 2 ms "
                "(exit status %d)\n",
                hz, late.size(), q(0.5), q(0.99), late.back(), static_cast<long>(over), run.status);
  }
  return 0;
}
