// velquorinth picks its host from the environment; without a display and without a terminal it
// says so in one line and exits 1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sim_run.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

// Runs velquorinth in a session of its own (so without a controlling terminal), with standard
// input from /dev/null and only the given environment.
Result run_detached(std::vector<std::string> env) {
  const std::string dir = testing_support::temp_dir();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string binary = VELQ_BINARY;
  char* argv[] = {binary.data(), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, binary.c_str(), &actions, &attr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  int status = 0;
  waitpid(pid, &status, 0);
  Result r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
           testing_support::read_file(dir + "/out"), testing_support::read_file(dir + "/err")};
  std::filesystem::remove_all(dir);
  return r;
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
    const Result r = run_detached(env);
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
    const Result r = run_detached(c.env);
    const std::string what = c.env.empty() ? "no environment" : c.env[0];
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(r.err, c.message) << what;
    EXPECT_EQ(r.out, "") << what << ": nothing on standard output";
  }
}
