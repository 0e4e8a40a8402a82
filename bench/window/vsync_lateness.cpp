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
    const std::vector<double> late = window_test::lateness_ms(run);
    if (late.empty()) return 1;
    const auto over = std::count_if(late.begin(), late.end(), [](double l) { return l > 2.0; });
    std::printf(
        "%d Hz vsync present: %zu passes, lateness median %.3f ms, 99%% %.3f ms, largest %.3f ms, %ld over 2 "
        "ms "
        "(exit status %d)\n",
        hz, late.size(), window_test::quantile(late, 0.5), window_test::quantile(late, 0.99),
        *std::max_element(late.begin(), late.end()), static_cast<long>(over), run.status);
  }
  return 0;
}
