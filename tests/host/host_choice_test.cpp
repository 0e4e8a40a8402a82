// velquorinth picks its host from the environment; without a display and without a terminal it
// says so in one line and exits 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run.h"

namespace {

using testing_support::RunResult;

// Runs velquorinth in a session of its own (so without a controlling terminal), with standard
// input from /dev/null and only the given environment.
RunResult run_detached(const std::vector<std::string>& env) {
  testing_support::ChildOptions options = testing_support::captured();
  options.exact_env = env;
  options.grouping = testing_support::Grouping::session;
  return testing_support::run({VELQ_BINARY}, options);
}

}  // namespace

// A display that is named but not served (a stale forwarded display) is no window: SDL's
// drivers that show nothing are not taken for one.
TEST(HostChoice, ANamedDisplayNobodyServesIsSaidSo) {
  struct Case {
    std::vector<std::string> env;
    std::string last_line;
  };
  const Case cases[] = {
      {{"DISPLAY=:159", "VELQUORINTH_HOST=window"}, "velquorinth: VELQUORINTH_HOST=window, but cannot open display :159\n"},
      // Without a terminal either, the display's failure is not hidden behind the terminal's.
      {{"DISPLAY=:159"}, "velquorinth: no display and no terminal to show the pack on\n"},
  };
  for (const auto& c : cases) {
    // Leaks inside the display libraries after a failed open are none of ours.
    std::vector<std::string> env = c.env;
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    const RunResult r = run_detached(env);
    EXPECT_EQ(r.status, 1) << c.env.back();
    const std::size_t at = r.err.rfind('\n', r.err.size() >= 2 ? r.err.size() - 2 : 0);
    const std::string last = at == std::string::npos ? r.err : r.err.substr(at + 1);
    EXPECT_EQ(last, c.last_line) << r.err;
  }
}

TEST(HostChoice, WithoutDisplayOrTerminalItSaysSoAndExits1) {
  struct Case {
    std::vector<std::string> env;
    std::string message;
  };
  const Case cases[] = {
      {{}, "velquorinth: no display and no terminal to show the pack on\n"},
      {{"VELQUORINTH_HOST=window"},
       "velquorinth: VELQUORINTH_HOST=window, but no display is named (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER)\n"},
      {{"VELQUORINTH_HOST=terminal"}, "velquorinth: VELQUORINTH_HOST=terminal, but there is no terminal (/dev/tty)\n"},
      {{"VELQUORINTH_HOST=tty"}, "velquorinth: VELQUORINTH_HOST must be window or terminal, not 'tty'\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = run_detached(c.env);
    const std::string what = c.env.empty() ? "no environment" : c.env[0];
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(r.err, c.message) << what;
    EXPECT_EQ(r.out, "") << what << ": nothing on standard output";
  }
}
