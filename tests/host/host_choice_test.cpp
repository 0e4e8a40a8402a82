// velquorinth picks its host from the environment; without a display and without a terminal it
// says so in one line and exits 1. Its own options answer without starting a host.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/run.h"

namespace {

using testing_support::RunResult;

// Runs velquorinth (or `binary`) in a session of its own (so without a controlling terminal),
// with standard input from /dev/null, the given arguments and only the given environment (and
// the suite's LSAN_OPTIONS, which suppress the display libraries' own leaks).
RunResult run_detached(const std::vector<std::string>& env, const std::vector<std::string>& args = {},
                       const std::string& binary = VELQ_BINARY) {
  testing_support::ChildOptions options = testing_support::captured();
  options.exact_env = env;
  if (const char* lsan = std::getenv("LSAN_OPTIONS"))
    options.exact_env->push_back(std::string("LSAN_OPTIONS=") + lsan);
  options.grouping = testing_support::Grouping::session;
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  return testing_support::run(argv, options);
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
      {{"DISPLAY=:159", "VELQUORINTH_HOST=window"},
       "velquorinth: VELQUORINTH_HOST=window, but cannot open display :159\n"},
      // Without a terminal either, the display's failure is not hidden behind the terminal's.
      {{"DISPLAY=:159"},
       "velquorinth: cannot open display :159, and there is no terminal (/dev/tty) to draw on instead\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = run_detached(c.env);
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
       "velquorinth: VELQUORINTH_HOST=window, but no display is named (DISPLAY, WAYLAND_DISPLAY, "
       "SDL_VIDEODRIVER)\n"},
      {{"VELQUORINTH_HOST=terminal"},
       "velquorinth: VELQUORINTH_HOST=terminal, but there is no terminal (/dev/tty)\n"},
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

// --help and --version answer on standard output and start no host: with a window forced onto a
// display nobody serves and no terminal, starting one would fail with status 1.
TEST(HostChoice, HelpAndVersionAnswerWithoutStartingTheHost) {
  const std::vector<std::string> env{"DISPLAY=:159", "VELQUORINTH_HOST=window"};
  for (const std::string option : {"--help", "-h"}) {
    const RunResult r = run_detached(env, {option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.err, "") << option;
    EXPECT_EQ(r.out.rfind("usage: velquorinth [", 0), 0u) << option << ": " << r.out;
    // The keys, the environment with the pacing, and the exit statuses are all there.
    for (const char* part : {"Esc on the menu", "F11 or Alt+Enter", "VELQUORINTH_HOST=window|terminal",
                             "VELQUORINTH_PACE", "70.087 Hz", "display refresh", "Exit status: 18"})
      EXPECT_NE(r.out.find(part), std::string::npos) << option << " lacks " << part;
  }
  const RunResult v = run_detached(env, {"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "velquorinth " VELQ_PROJECT_VERSION "\n");
  EXPECT_EQ(v.err, "");
}

// What goes to standard output (--help, --version, the export's list of files) cannot be
// written there: a full device, or started with it closed. Said in one line, status 1.
TEST(HostChoice, AStandardOutputThatCannotBeWrittenIsSaid) {
  const std::string dir = testing_support::temp_dir("export");
  const struct {
    std::vector<std::string> args;
  } commands[] = {{{"--help"}}, {{"--version"}}, {{"--export", dir}}};
  const struct {
    const char* name;
    testing_support::Stream out;
    std::string reason;
  } outs[] = {{"/dev/full", testing_support::Stream::file("/dev/full"), "No space left on device"},
              {"closed", testing_support::Stream::closed(), "Bad file descriptor"}};
  for (const auto& c : commands) {
    for (const auto& o : outs) {
      SCOPED_TRACE(c.args[0] + std::string(" >") + o.name);
      testing_support::ChildOptions options = testing_support::captured();
      options.exact_env = {"DISPLAY=:159", "VELQUORINTH_HOST=window", "ASAN_OPTIONS=detect_leaks=0"};
      options.grouping = testing_support::Grouping::session;
      options.out = o.out;
      std::vector<std::string> argv{VELQ_BINARY};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      const RunResult r = testing_support::run(argv, options);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "velquorinth: cannot write to standard output: " + o.reason + "\n");
    }
  }
  std::filesystem::remove_all(dir);
}

// A window that is not on X (SDL's offscreen driver, asked for by name) sleeps in SDL's own wait,
// not on the wake-up's descriptor: SIGTERM, SIGINT and SIGHUP still end the pack through its
// own shut-down.
TEST(WindowWithoutX, SignalsEndThePackThroughItsShutDown) {
  const std::string dir = testing_support::temp_dir("offscreen");
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    testing_support::ChildOptions options;
    options.in = testing_support::Stream::null();
    options.out = testing_support::Stream::file(dir + "/out");
    options.exact_env = {"SDL_VIDEODRIVER=offscreen", "VELQUORINTH_HOST=window",
                         "ASAN_OPTIONS=detect_leaks=0"};
    options.grouping = testing_support::Grouping::session;
    testing_support::ChildProcess prog({VELQ_BINARY}, options);
    ASSERT_TRUE(prog.started()) << prog.error();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    prog.signal(sig);
    EXPECT_EQ(prog.wait_for(std::chrono::seconds(10)), std::optional<int>(18));
    EXPECT_EQ(testing_support::read_file(dir + "/out"), "velquorinth 1997\n\n");
  }
  std::filesystem::remove_all(dir);
}

TEST(HostChoice, ABadCommandLineIsOneLineAndStatus2) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--bogus"}, "velquorinth: unknown option '--bogus' (see --help)\n"},
      {{"-x"}, "velquorinth: unknown option '-x' (see --help)\n"},
      {{"picture.txt"}, "velquorinth: unknown option 'picture.txt' (see --help)\n"},
      {{"--play"}, "velquorinth: --play needs a key script\n"},
      {{"--version", "--bogus"}, "velquorinth: unknown option '--bogus' (see --help)\n"},
      // An empty value is a missing one, said the same way, before any file is looked at.
      {{"--play="}, "velquorinth: --play needs a key script\n"},
      {{"--play", ""}, "velquorinth: --play needs a key script\n"},
      {{"--export="}, "velquorinth: --export needs a folder\n"},
      {{"--help=yes"}, "velquorinth: --help takes no value\n"},
      // Two modes, in either order, or one of them twice; the script need not exist.
      {{"--export", "/nonexistent/out", "--play", "/nonexistent/show.keys"},
       "velquorinth: --export and --play cannot be used together (see --help)\n"},
      {{"--play=/nonexistent/show.keys", "--export", "/nonexistent/out"},
       "velquorinth: --play and --export cannot be used together (see --help)\n"},
      {{"--export", "/nonexistent/a", "--export", "/nonexistent/b"},
       "velquorinth: --export is given twice (see --help)\n"},
      {{"--play", "/nonexistent/a", "--play=/nonexistent/a"},
       "velquorinth: --play is given twice (see --help)\n"},
      {{"--help", "--export", "/nonexistent/a", "--play", "x"},
       "velquorinth: --export and --play cannot be used together (see --help)\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = run_detached({"DISPLAY=:159", "VELQUORINTH_HOST=window"}, c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.err, c.line);
    EXPECT_EQ(r.out, "") << c.args[0];
  }
}

namespace {

namespace fs = std::filesystem;

// A copy of velquorinth in a folder of its own, with whatever file the test plants beside it as
// its window module.
struct LonelyCopy {
  LonelyCopy()
      : dir(testing_support::temp_dir()), binary(dir + "/velquorinth"), module(dir + "/libvelq_window.so") {
    fs::copy_file(VELQ_BINARY, binary);
  }
  ~LonelyCopy() { fs::remove_all(dir); }
  void plant(const std::string& bytes) const { testing_support::write_file(module, bytes); }
  std::string dir, binary, module;
};

std::string prefix(const std::string& path, std::size_t n) {
  return testing_support::read_file(path).substr(0, n);
}

// `bytes` with the byte at `at` replaced: an ELF header field changed (4: the class, 18: the
// low byte of the machine).
std::string patched(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

}  // namespace

// A module that would fault the dynamic loader (cut short) or run code that is not ours (a
// foreign library, another version) is refused before it is loaded, in one line naming it.
TEST(HostChoice, ABrokenOrForeignWindowModuleIsRefusedBeforeLoading) {
  const std::string real = testing_support::read_file(VELQ_MODULE);
  ASSERT_GT(real.size(), 4096u);
  const struct {
    std::string what, bytes, says;
  } cases[] = {
      {"empty", "", "is truncated (0 bytes, its contents need 64)"},
      {"cut in its header", real.substr(0, 40), "is truncated (40 bytes, its contents need 64)"},
      {"cut after a page", real.substr(0, 4096), "is truncated (4096 bytes, its contents need "},
      {"cut in half", real.substr(0, real.size() / 2), "is truncated ("},
      {"one byte short", real.substr(0, real.size() - 1), "is truncated ("},
      {"text", "#!/bin/sh\necho hello\n", "is not an ELF file"},
      {"of another machine", patched(real, 18, '\x28'), "is built for another kind of machine"},
      {"of another class", patched(real, 4, '\x01'), "is built for another kind of machine"},
      {"a foreign library", prefix(VELQ_FOREIGN_MODULE, std::string::npos),
       "is not a velquorinth window module (it has no version mark)"},
      {"another version", prefix(VELQ_OLD_MODULE, std::string::npos),
       "is 'velquorinth window module 0.9.0', but this velquorinth needs 'velquorinth window "
       "module " VELQ_PROJECT_VERSION "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const LonelyCopy copy;
    copy.plant(c.bytes);
    const RunResult r = run_detached({"DISPLAY=:159", "VELQUORINTH_HOST=window"}, {}, copy.binary);
    EXPECT_EQ(r.status, 1) << "no fault inside the loader";
    const std::string start =
        "velquorinth: VELQUORINTH_HOST=window, but the window host cannot be loaded: the window module '" +
        copy.module + "' ";
    EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.find("foreign code ran"), std::string::npos) << "the foreign library's constructor ran";
  }
  // The module itself passes, and is loaded: the display is what fails then.
  const LonelyCopy copy;
  copy.plant(real);
  const RunResult r = run_detached({"DISPLAY=:159", "VELQUORINTH_HOST=window"}, {}, copy.binary);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("velquorinth: VELQUORINTH_HOST=window, but cannot open display :159\n"),
            std::string::npos)
      << r.err;
}

TEST(HostChoice, AMissingWindowModuleNamesWhereItWasLookedFor) {
  const LonelyCopy copy;
  const std::string installed =
      fs::path(copy.dir + "/" VELQ_MODULE_DIR "/libvelq_window.so").lexically_normal().string();
  const std::string missing = "no window module at '" + installed + "' or '" + copy.module + "'";
  const RunResult forced = run_detached({"DISPLAY=:159", "VELQUORINTH_HOST=window"}, {}, copy.binary);
  EXPECT_EQ(forced.status, 1);
  EXPECT_EQ(forced.err,
            "velquorinth: VELQUORINTH_HOST=window, but the window host cannot be loaded: " + missing + "\n");
  // Not forced, and no terminal to fall back to: the module's absence is still what is said.
  const RunResult chosen = run_detached({"DISPLAY=:159"}, {}, copy.binary);
  EXPECT_EQ(chosen.status, 1);
  EXPECT_EQ(chosen.err,
            "velquorinth: " + missing + ", and there is no terminal (/dev/tty) to draw on instead\n");
}

// Only the executable's own folder decides which module is loaded: a working module in the
// working directory, in the install folder relative to it, or on the library search path is
// never taken up, so running the pack from a folder someone else filled runs no code of theirs.
TEST(HostChoice, TheWorkingDirectoryAndTheSearchPathNeverGiveTheModule) {
  const LonelyCopy copy;
  const std::string cwd = testing_support::temp_dir();
  const std::string real = testing_support::read_file(VELQ_MODULE);
  testing_support::write_file(cwd + "/libvelq_window.so", real);
  const fs::path relative_install = fs::path(cwd) / "bin" / VELQ_MODULE_DIR / "libvelq_window.so";
  fs::create_directories(relative_install.lexically_normal().parent_path());
  testing_support::write_file(relative_install.lexically_normal().string(), real);
  fs::create_directories(cwd + "/bin");
  const std::string installed =
      fs::path(copy.dir + "/" VELQ_MODULE_DIR "/libvelq_window.so").lexically_normal().string();
  const std::string missing = "no window module at '" + installed + "' or '" + copy.module + "'";
  for (const std::string& dir : {cwd, cwd + "/bin"}) {
    SCOPED_TRACE(dir);
    const RunResult r = run_detached({"DISPLAY=:159", "VELQUORINTH_HOST=window", "LD_LIBRARY_PATH=" + dir},
                                     {"-c", "cd \"$0\" && exec \"$1\"", dir, copy.binary}, "/bin/sh");
    EXPECT_EQ(r.status, 1);
    // Had a module been found there, the display would be what fails.
    EXPECT_EQ(r.err, "velquorinth: VELQUORINTH_HOST=window, but the window host cannot be loaded: " +
                         missing + "\n");
  }
  fs::remove_all(cwd);
}

// In the install layout the module lies in its own folder relative to bin/; it is checked there
// as beside the executable.
TEST(HostChoice, TheInstallLayoutsModuleIsFoundAndChecked) {
  const std::string root = testing_support::temp_dir();
  const std::string binary = root + "/bin/velquorinth";
  const std::string module =
      fs::path(root + "/bin/" VELQ_MODULE_DIR "/libvelq_window.so").lexically_normal().string();
  fs::create_directories(root + "/bin");
  fs::create_directories(fs::path(module).parent_path());
  fs::copy_file(VELQ_BINARY, binary);
  const std::string real = testing_support::read_file(VELQ_MODULE);
  const std::vector<std::string> env{"DISPLAY=:159", "VELQUORINTH_HOST=window"};

  testing_support::write_file(module, real.substr(0, real.size() / 3));
  const RunResult cut = run_detached(env, {}, binary);
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("the window module '" + module + "' is truncated ("), std::string::npos) << cut.err;

  testing_support::write_file(module, real);
  const RunResult whole = run_detached(env, {}, binary);
  EXPECT_EQ(whole.status, 1);
  EXPECT_NE(whole.err.find("velquorinth: VELQUORINTH_HOST=window, but cannot open display :159\n"),
            std::string::npos)
      << whole.err;
  fs::remove_all(root);
}
