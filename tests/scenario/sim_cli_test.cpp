// The simulator's command line: bad input is one line on standard error and status 2, before
// anything runs and with every file left as it was; outputs take their place only when a run
// is complete; the frame limit gives 124.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/scenario/scenario.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/unique_fd.h"

using testing_support::file_names;
using testing_support::read_file;
using testing_support::run_sim_args;
using testing_support::temp_dir;
using testing_support::write_file;

namespace fs = std::filesystem;

// Starts the simulator as a child process with chosen arguments and judges it from outside, by its
// exit status, what it printed and what the directory holds afterwards. Refused command lines must
// give status 2 and leave the files alone; accepted runs give the program's own status 18 or the
// frame limit's 124. Plain runs go through run_sim_args. Tests that choose where standard output
// or error lead pass options to testing_support::run, and the signal test holds a ChildProcess so
// that it can act while the run goes on.
TEST(SimCommandLine, BadInputIsOneLineAndStatus2BeforeAnythingRuns) {
  const std::string dir = temp_dir();
  struct Case {
    // An empty script leaves dir/keys as the last case that wrote it, so the order of the table
    // matters: the cases that name the key file without a script of their own stand before the
    // first one that has a script, and so meet the valid fixture script.
    std::string script;  // written to dir/keys when not empty
    std::vector<std::string> args;
    // Searched for as a substring. A message that carries both the program's prefix and the final
    // newline pins the whole line, because the loop also requires exactly one newline and the
    // prefix at position 0.
    std::string message;  // a part of the error line
  };
  const std::string keys = dir + "/keys";
  const std::string trace = dir + "/trace";
  // Files that are there before each run and must be as they were after it.
  const std::string existing = dir + "/existing";
  // A valid script, so that when an output names the key file the refusal comes from that clash
  // and not from the script's contents.
  write_file(keys, "10 press esc\n11 release esc\n");
  write_file(existing, "kept");
  // A second name for the same inode: comparing paths, even resolved ones, cannot show that the
  // two are one file.
  fs::create_hard_link(existing, dir + "/hard_link");
  fs::create_symlink(existing, dir + "/link");
  fs::create_symlink(keys, dir + "/key_link");
  // A link from the directory to itself gives a not yet existing output a second spelling:
  // same_dir/trace and trace would become one file, although there is no inode to compare before
  // the run.
  fs::create_directory_symlink(dir, dir + "/same_dir");
  // Taken before the first run and without a trace file, so the same listing serves as the
  // reference for all cases.
  const auto fixture = file_names(dir);
  // Neighbours on either side of the limit: the first is accepted by
  // TheLastFrameTheClockCountsIsAccepted, the second must be refused. The table then goes on to
  // 2^63, 2^64 - 1 and 2^64, values that turn negative or wrap to 0 if a parser lets them overflow
  // 64 bits.
  const std::string last = "22824479180533", past_last = "22824479180534";
  // The script with an embedded zero byte is built with an explicit length, since a std::string
  // made from the bare literal would end at that zero and the escaping of \x00 would go untested.
  const Case cases[] = {
      {"", {"--bogus"}, "unknown option '--bogus'"},
      // A value missing or empty: one wording, before any file is looked at.
      {"", {"--frames"}, "velquorinth-sim: --frames needs a number of frames\n"},
      {"", {"--keys="}, "velquorinth-sim: --keys needs a key script\n"},
      {"", {"--keys", ""}, "velquorinth-sim: --keys needs a key script\n"},
      {"", {"--trace="}, "velquorinth-sim: --trace needs a file\n"},
      {"", {"--trace", trace, "--png"}, "velquorinth-sim: --png needs FRAME:FILE\n"},
      {"", {"--help=x"}, "velquorinth-sim: --help takes no value\n"},
      {"", {"--frames", "0"}, "--frames"},
      {"", {"--frames", "12x"}, "--frames"},
      // More frames than the clock can count.
      {"",
       {"--frames", past_last},
       "--frames needs a whole number of frames from 1 to " + last + ", not '" + past_last + "'"},
      {"", {"--frames", "9223372036854775808"}, "from 1 to " + last},
      {"", {"--frames", "18446744073709551615"}, "from 1 to " + last},
      {"", {"--frames", "18446744073709551616"}, "from 1 to " + last},
      {"", {"--start-attr", "123"}, "--start-attr"},
      {"", {"--start-mode", "x"}, "--start-mode"},
      {"", {"--aspect", "16:9"}, "--aspect needs raw or 4:3, not '16:9'"},
      {"", {"--dump", "7"}, "--dump needs FRAME:FILE"},
      {"", {"--png", "x:y.png"}, "--png needs FRAME:FILE"},
      {"", {"--keys", dir + "/missing"}, "cannot read '" + dir + "/missing': No such file or directory"},
      {"", {"--keys", dir}, "cannot read '" + dir + "': Is a directory"},
      {"", {"--keys", existing + "/keys"}, "cannot read '" + existing + "/keys': Not a directory"},
      {"",
       {"--trace", dir + "/no/such/dir/trace"},
       "cannot write '" + dir + "/no/such/dir/trace': No such file or directory"},
      {"", {"--dump", "3:" + dir + "/no/such/dir/d"}, "cannot write"},
      {"", {"--dump", "3:" + dir}, "cannot write '" + dir + "': Is a directory"},
      {"", {"--png", "3:" + existing + "/p.png"}, "cannot write '" + existing + "/p.png': Not a directory"},
      // A later output that cannot be written: nothing has been created or emptied.
      {"",
       {"--trace", trace, "--dump", "5:" + existing, "--png", "5:/no/such/dir/x.png"},
       "cannot write '/no/such/dir/x.png'"},
      // Two outputs on one file, however it is spelt; an output on the key script.
      {"",
       {"--trace", trace, "--dump", "5:" + trace},
       "the outputs '" + trace + "' (--trace) and '" + trace + "' (--dump 5) are one file"},
      {"", {"--trace", trace, "--png", "9:" + dir + "/./trace"}, "(--png 9) are one file"},
      {"", {"--trace", trace, "--png", "9:" + dir + "/same_dir/trace"}, "(--png 9) are one file"},
      {"", {"--dump", "5:" + existing, "--dump", "6:" + dir + "/hard_link"}, "(--dump 6) are one file"},
      {"", {"--dump", "5:" + dir + "/link", "--png", "6:" + existing}, "(--png 6) are one file"},
      {"", {"--dump", "5:" + existing, "--dump", "5:" + existing}, "are one file"},
      {"",
       {"--keys", keys, "--trace", keys},
       "the output '" + keys + "' (--trace) is the key script '" + keys + "'"},
      {"", {"--keys", dir + "/key_link", "--dump", "3:" + keys}, "(--dump 3) is the key script"},
      // Key scripts.
      {"10 press down\n12 hold down\n", {"--keys", keys, "--trace", trace}, "line 2: unknown event 'hold'"},
      {"# fine\n\n10 press down\n5 release down\n",
       {"--keys", keys, "--trace", trace},
       "line 4: frame 5 comes after frame 10"},
      {"10 press space\n", {"--keys", keys, "--trace", trace}, "line 1: unknown key 'space'"},
      {"x press down\n", {"--keys", keys, "--trace", trace}, "line 1: expected a frame number"},
      {"10 bytes 1c 100\n", {"--keys", keys, "--trace", trace}, "line 1: '100' is not a hex byte"},
      {"10 press\n", {"--keys", keys, "--trace", trace}, "line 1: expected one key name"},
      {"10\n", {"--keys", keys, "--trace", trace}, "line 1: expected press, release or bytes"},
      // Frames past what the clock can count.
      {"1 press esc\n" + past_last + " release esc\n",
       {"--keys", keys, "--trace", trace},
       "line 2: frame '" + past_last + "' is past the last frame the emulated clock can count (" + last +
           ")"},
      {"22824635944227 press esc\n",
       {"--keys", keys},
       "line 1: frame '22824635944227' is past the last frame"},
      {"99999999999999999999999 press esc\n",
       {"--keys", keys},
       "line 1: frame '99999999999999999999999' is past"},
      // What was read is quoted: control bytes escaped, long input cut.
      {std::string("10 press do\0wn\x1b[2J\n", 20),
       {"--keys", keys},
       "line 1: unknown key 'do\\x00wn\\x1b[2J' (keys:"},
      {"10 press " + std::string(20'000'000, 'x') + "\n",
       {"--keys", keys},
       "unknown key '" + std::string(80, 'x') + "...' (keys:"},
      {"", {"--\x1b]0;title\x07"}, "unknown option '--\\x1b]0;title\\x07'"},
  };
  for (const auto& c : cases) {
    // Clears what a failed earlier case may have left, so that a trace found after the run was
    // made by this run. Removing a file that is absent is no error here.
    std::filesystem::remove(trace);
    if (!c.script.empty()) write_file(keys, c.script);
    // Read back from disk instead of taken from c.script, which is empty in the cases that reuse
    // the file.
    const std::string script_before = read_file(keys);
    const auto r = run_sim_args(c.args);
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    // Cut to 60 characters because one script holds a key name of 20,000,000 letters, which would
    // otherwise be printed with a failure.
    what += c.script.substr(0, 60);
    SCOPED_TRACE(what);
    // Non-fatal checks throughout the loop: one wrong case reports all its differences and the
    // remaining cases still run.
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what << ": nothing ran";
    EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err.substr(0, 300);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err.substr(0, 300);
    EXPECT_EQ(r.err.rfind("velquorinth-sim: ", 0), 0u) << r.err.substr(0, 300);
    // The bound matters for the 20,000,000-letter key: its message quotes 80 letters and an
    // ellipsis, so the line stays far below 400 bytes.
    EXPECT_LT(r.err.size(), 400u) << what << ": the line is cut";
    // The range stops before the last byte because the closing newline is itself below 0x20. The
    // test for ch >= 0 leaves out bytes from 0x80 up, which are negative where char is signed and
    // would otherwise count as control bytes.
    EXPECT_TRUE(std::none_of(r.err.begin(), r.err.end() - 1, [](char ch) { return ch >= 0 && ch < 0x20; }))
        << what << ": no control byte reaches the terminal";
    EXPECT_FALSE(std::filesystem::exists(trace)) << what << ": no trace was started";
    // One read covers three names, since link and hard_link lead to the same contents: emptying
    // the file through one of them would show here. The case with a bad last output relies on this
    // too, because opening outputs one by one would already have emptied the file named by --dump.
    EXPECT_EQ(read_file(existing), "kept") << what;
    EXPECT_EQ(read_file(keys), script_before) << what;
    EXPECT_EQ(file_names(dir), fixture) << what << ": nothing left behind";
  }
  std::filesystem::remove_all(dir);
}

// What a run writes replaces a file only when the run is complete, and then as the file was:
// its permissions kept, a symbolic link still pointing at it.
TEST(SimCommandLine, OutputsTakeTheirPlaceOnlyWhenTheRunIsComplete) {
  const std::string dir = temp_dir();
  const std::string keys = dir + "/keys";
  // Esc is released in frame 11 and the program exits in that frame, so the outputs asked for at
  // frames 5 and 6 fall due before the end.
  write_file(keys, "10 press esc\n11 release esc\n");
  // The old contents are recognisable text, so a target that was emptied, partly written or
  // replaced cannot pass for an untouched one.
  write_file(dir + "/trace", "old trace");
  write_file(dir + "/dump", "old dump");
  // Mode 0640 differs from the 0644 that a new file commonly gets under umask 022, so a
  // replacement that forgets to copy the permissions is noticed.
  fs::permissions(dir + "/dump", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  write_file(dir + "/picture.png", "old picture");
  // The link's target is relative and therefore counts from the link's own directory, not from the
  // working directory of the simulator.
  fs::create_symlink("picture.png", dir + "/shown.png");
  // This target does not exist yet: the complete run has to create not_yet.png behind the link and
  // leave the link in place.
  fs::create_symlink("not_yet.png", dir + "/dangling.png");

  // A run that fails while writing: every file as it was, nothing left beside them.
  const auto before = file_names(dir);
  // /dev/full can be opened, but writing to it fails with ENOSPC. The command line therefore
  // passes the checks made at the start, and the failure comes while outputs are being written,
  // with the trace and the frame 5 dump already asked for.
  const auto failed = run_sim_args(
      {"--keys", keys, "--trace", dir + "/trace", "--dump", "5:" + dir + "/dump", "--dump", "6:/dev/full"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_NE(failed.err.find("velquorinth-sim: cannot write '/dev/full': No space left on device\n"),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(read_file(dir + "/trace"), "old trace");
  EXPECT_EQ(read_file(dir + "/dump"), "old dump");
  EXPECT_EQ(file_names(dir), before);

  // A complete run: every output in its place.
  const auto r = run_sim_args({"--keys", keys, "--trace", dir + "/trace", "--dump", "5:" + dir + "/dump",
                               "--png", "5:" + dir + "/shown.png", "--png", "6:" + dir + "/dangling.png",
                               "--dump", "5:/dev/null", "--dump", "6:/dev/null"});
  // Status 18 is the emulated program's own exit status, the same number the trace records. Two
  // dumps name /dev/null in this run and it still succeeds, so the rule against two outputs on one
  // file does not extend to that device.
  EXPECT_EQ(r.status, 18) << r.err;
  EXPECT_EQ(r.err, "");
  // The leading newline ties 11 to the start of a line; without it a frame such as 111 would match
  // as well.
  EXPECT_NE(read_file(dir + "/trace").find("\n11 exit 18\n"), std::string::npos);
  // 80 columns by 25 rows are 2000 cells, at two bytes a cell 4000 bytes.
  EXPECT_EQ(read_file(dir + "/dump").size(), 4000u);
  // Masking with perms::all keeps the nine permission bits and drops set-id and sticky bits from
  // the comparison.
  EXPECT_EQ(fs::status(dir + "/dump").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Renaming a finished file onto the link's own path would turn the link into a regular file, so
  // the link and the contents behind it are checked separately.
  EXPECT_TRUE(fs::is_symlink(dir + "/shown.png"));
  // A PNG file starts with the byte 0x89 followed by these three letters, hence the offset of 1.
  EXPECT_EQ(read_file(dir + "/picture.png").substr(1, 3), "PNG");
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.png"));
  EXPECT_EQ(read_file(dir + "/not_yet.png").substr(1, 3), "PNG");
  // The only new name allowed is the one created through the dangling link. It is appended and
  // then sorted into the place where the listing has it.
  auto after = before;
  after.push_back("not_yet.png");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(file_names(dir), after) << "no temporary file left";
  std::filesystem::remove_all(dir);
}

// Standard output and error carry what the program and the simulator say: no output goes
// there, whatever kind of file they are.
TEST(SimCommandLine, AnOutputOnTheFileOfStandardOutputOrErrorIsRefused) {
  const std::string dir = temp_dir();
  write_file(dir + "/keys", "10 press esc\n11 release esc\n");
  {
    auto options = testing_support::captured();
    // With standard output redirected to a regular file, /dev/stdout leads to that same file, so
    // the clash has to be found behind the name.
    options.out = testing_support::Stream::file(dir + "/out");
    const auto r =
        testing_support::run({VELQ_SIM_PATH, "--keys", dir + "/keys", "--png", "5:/dev/stdout"}, options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "velquorinth-sim: the output '/dev/stdout' (--png 5) is standard output's file\n");
    // Opening the stream created this file empty, and a refused run must leave it so.
    EXPECT_EQ(read_file(dir + "/out"), "");
  }
  {
    auto options = testing_support::captured();
    options.err = testing_support::Stream::file(dir + "/err");
    const auto r =
        testing_support::run({VELQ_SIM_PATH, "--keys", dir + "/keys", "--trace", "/dev/stderr"}, options);
    EXPECT_EQ(r.status, 2);
    // The refusal itself goes to this file. Equality with the single line shows that no trace text
    // was mixed into it.
    EXPECT_EQ(read_file(dir + "/err"),
              "velquorinth-sim: the output '/dev/stderr' (--trace) is standard error's file\n");
  }
  // Standard output or error a pipe or a terminal, named any way: refused all the same, and
  // nothing but the refusal is written.
  const int tty = ::posix_openpt(O_RDWR | O_NOCTTY);
  // These checks are fatal because the steps build on one another: the other end of the
  // pseudo-terminal can be opened only after grantpt and unlockpt. O_NOCTTY keeps it from becoming
  // the test's controlling terminal.
  ASSERT_GE(tty, 0);
  ASSERT_EQ(::grantpt(tty), 0);
  ASSERT_EQ(::unlockpt(tty), 0);
  const testing_support::UniqueFd terminal(::open(::ptsname(tty), O_RDWR | O_NOCTTY));
  ASSERT_GE(terminal.get(), 0);
  // Copied at once, since ptsname returns a pointer to static storage that a later call may
  // overwrite.
  const std::string terminal_name = ::ptsname(tty);
  struct Case {
    const char* what;
    std::vector<std::string> output;
    bool on_terminal;  // standard output is the terminal, not a pipe
    // Without the program's prefix and the newline; the loop adds both and compares the whole of
    // standard error.
    std::string refusal;
  };
  const Case cases[] = {
      {"a recording to /dev/stdout on a pipe",
       {"--record", "0-30:/dev/stdout"},
       false,
       "the output '/dev/stdout' (--record 0-30) is standard output's file"},
      {"a trace to /dev/fd/1 on a pipe",
       {"--trace", "/dev/fd/1"},
       false,
       "the output '/dev/fd/1' (--trace) is standard output's file"},
      {"a dump to /proc/self/fd/1 on a pipe",
       {"--dump", "5:/proc/self/fd/1"},
       false,
       "the output '/proc/self/fd/1' (--dump 5) is standard output's file"},
      {"a PNG to /dev/stderr on a pipe",
       {"--png", "5:/dev/stderr"},
       false,
       "the output '/dev/stderr' (--png 5) is standard error's file"},
      {"a PNG to /dev/stdout on a terminal",
       {"--png", "5:/dev/stdout"},
       true,
       "the output '/dev/stdout' (--png 5) is standard output's file"},
      {"a trace to the terminal by its name",
       {"--trace", terminal_name},
       true,
       "the output '" + terminal_name + "' (--trace) is standard output's file"},
  };
  for (const Case& c : cases) {
    auto options = testing_support::captured();
    // Only standard output is moved to the terminal. Standard error stays captured, so the refusal
    // can still be read back.
    if (c.on_terminal) options.out = testing_support::Stream::fd(terminal.get());
    std::vector<std::string> args = {VELQ_SIM_PATH, "--keys", dir + "/keys"};
    args.insert(args.end(), c.output.begin(), c.output.end());
    const auto r = testing_support::run(args, options);
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.err, "velquorinth-sim: " + c.refusal + "\n") << c.what;
    // Proves something for the pipe cases only: text sent to the terminal does not pass through
    // the captured pipe and is looked for on the master side after the loop.
    EXPECT_EQ(r.out, "") << c.what;
  }
  // The master is made non-blocking before the read. The test still holds the other end open, so a
  // read with nothing waiting would otherwise block for good.
  char left[256];
  ::fcntl(tty, F_SETFL, O_NONBLOCK);
  EXPECT_LT(::read(tty, left, sizeof left), 1) << "nothing reached the terminal";
  ::close(tty);
  {
    // /dev/null as standard output mixes nothing: it may take outputs too.
    auto options = testing_support::captured();
    // Here /dev/stdout leads to /dev/null, the one target in this test that standard output may
    // share with an output.
    options.out = testing_support::Stream::null();
    const auto r =
        testing_support::run({VELQ_SIM_PATH, "--keys", dir + "/keys", "--trace", "/dev/stdout"}, options);
    EXPECT_EQ(r.status, 18) << r.err;
  }
  std::filesystem::remove_all(dir);
}

TEST(SimCommandLine, GoodScriptsAreAccepted) {
  const std::string dir = temp_dir();
  // Covers the freedoms of the format in one script: comment and blank lines, leading and repeated
  // spaces, a trailing comment, a CRLF ending, two events in the same frame and hex digits in
  // either case. Equal frame numbers are fine; only a smaller one after a larger one is refused.
  write_file(dir + "/keys",
             "# a comment\n\n  10   press   down  # trailing comment\r\n11 release down\n11 bytes e0 48 E0 "
             "c8\n12 press esc\n13 release esc\n");
  // Mixes the two spellings of an option, a separate value and one joined with an equals sign. The
  // limit of 50 lies beyond the exit in frame 13, so it does not end the run.
  const auto r = run_sim_args({"--keys", dir + "/keys", "--trace=" + dir + "/trace", "--frames=50"});
  EXPECT_EQ(r.status, 18) << r.err;
  EXPECT_EQ(r.out, "velquorinth 1997\n\n");
  const std::string trace = read_file(dir + "/trace");
  // The first byte of the bytes line was read by the program in the frame the script gave it.
  EXPECT_NE(trace.find("11 in 60 e0"), std::string::npos);
  EXPECT_NE(trace.find("13 exit 18"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(SimCommandLine, TheLastFrameTheClockCountsIsAccepted) {
  const std::string dir = temp_dir();
  // The last event sits on the final countable frame and is never reached, because the program
  // exits once Esc is released in frame 13. That lets the test check both the script and the limit
  // without a run of that length.
  write_file(dir + "/keys", "12 press esc\n13 release esc\n22824479180533 press down\n");
  const auto r = run_sim_args({"--keys", dir + "/keys", "--frames", "22824479180533"});
  EXPECT_EQ(r.status, 18) << r.err;
  EXPECT_EQ(r.out, "velquorinth 1997\n\n");
  std::filesystem::remove_all(dir);
}

TEST(SimCommandLine, TheFrameLimitStopsTheRunWithStatus124) {
  const std::string dir = temp_dir();
  // No key script is given, so nothing makes the program exit and only the limit can end the run.
  // The dump is asked for on the limit's own frame, which must still be completed.
  const auto r = run_sim_args({"--frames", "40", "--trace", dir + "/trace", "--dump", "40:" + dir + "/d40"});
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("stopped after frame 40"), std::string::npos) << r.err;
  // The text seen after a normal exit is absent, because the run was stopped from outside the
  // program.
  EXPECT_EQ(r.out, "");
  const std::string trace = read_file(dir + "/trace");
  // This port write serves as the mark of a frame that ran: it must be there for frame 40 and
  // missing for frame 41.
  EXPECT_NE(trace.find("40 out 3c8 05"), std::string::npos) << "frame 40 ran";
  EXPECT_EQ(trace.find("41 out 3c8 05"), std::string::npos) << "frame 41 did not";
  EXPECT_EQ(read_file(dir + "/d40").size(), 4000u);
  std::filesystem::remove_all(dir);
}

TEST(SimCommandLine, HelpDescribesTheContract) {
  const auto r = run_sim_args({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"22824479180533", "put in its place", "are refused", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  auto options = testing_support::captured();
  // Writes to /dev/full fail with ENOSPC, so the help text can end with status 0 only if the
  // simulator ignores the result of its output.
  options.out = testing_support::Stream::file("/dev/full");
  const auto full = testing_support::run({VELQ_SIM_PATH, "--help"}, options);
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "velquorinth-sim: cannot write to standard output: No space left on device\n");
  // Searches the text of the first run, as the second one could not deliver any.
  for (const char* word : {"--keys", "--frames", "--trace", "--dump", "--png", "--record", "--start-attr",
                           "--start-mode", "--aspect", ".gif"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

// A run ended by SIGINT, SIGTERM or SIGHUP removes every output's temporary file, leaves the
// targets as they were, and ends as the signal would.
TEST(SimCommandLine, ARunEndedByASignalLeavesNoTemporaryFile) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string dir = temp_dir();
    write_file(dir + "/kept.png", "the old picture");
    auto options = testing_support::captured();
    options.out = testing_support::Stream::null();
    options.err = testing_support::Stream::null();
    // With no keys and the largest accepted limit the run does not finish by itself while the test
    // waits, so its end comes from the signal. If a fatal check below returns early, the
    // ChildProcess destructor kills and reaps it.
    testing_support::ChildProcess sim(
        {VELQ_SIM_PATH, "--frames", "22824479180533", "--record", "0-22824479180533:" + dir + "/run.apng",
         "--trace", dir + "/trace", "--png", "22824479180533:" + dir + "/kept.png"},
        options);
    ASSERT_TRUE(sim.started()) << sim.error();
    // Running once the recording has grown past its first frames.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Adds up the sizes of the files whose names start with a dot, which is how the unfinished
    // outputs are told apart from kept.png and the final names.
    auto staged_bytes = [&] {
      std::uintmax_t bytes = 0;
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().front() == '.') bytes += e.file_size();
      return bytes;
    };
    while (staged_bytes() < 100000 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Measured again, since the loop above also ends when its 20 seconds run out.
    ASSERT_GE(staged_bytes(), 100000u) << "the run wrote its outputs";
    sim.signal(sig);
    // wait_for reports death by a signal as 128 plus its number, so SIGINT (2) gives 130. A
    // timeout gives no value and fails the comparison too.
    EXPECT_EQ(sim.wait_for(std::chrono::seconds(10)), 128 + sig) << "ends as signal " << sig << " would";
    ASSERT_TRUE(sim.wait_status());
    // A process that calls exit(130) would give the same code as one killed by SIGINT. The raw
    // wait status tells the two apart.
    EXPECT_TRUE(WIFSIGNALED(*sim.wait_status())) << sig;
    // Neither run.apng nor trace may appear under its final name, and the dot files must be gone.
    EXPECT_EQ(file_names(dir), std::vector<std::string>{"kept.png"}) << "signal " << sig;
    EXPECT_EQ(read_file(dir + "/kept.png"), "the old picture");
    fs::remove_all(dir);
  }
}
