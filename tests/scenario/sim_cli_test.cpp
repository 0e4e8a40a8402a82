// The simulator's command line: bad input is one line on standard error and status 2, before
// anything runs; the frame limit gives 124.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/scenario/scenario.h"

using testing_support::read_file;
using testing_support::run_sim_args;
using testing_support::temp_dir;
using testing_support::write_file;

TEST(SimCommandLine, BadInputIsOneLineAndStatus2BeforeAnythingRuns) {
  const std::string dir = temp_dir();
  struct Case {
    std::string script;  // written to dir/keys when not empty
    std::vector<std::string> args;
    std::string message;  // a part of the error line
  };
  const std::string keys = dir + "/keys";
  const std::string trace = dir + "/trace";
  const Case cases[] = {
      {"", {"--bogus"}, "unknown option '--bogus'"},
      {"", {"--frames"}, "--frames needs a value"},
      {"", {"--frames", "0"}, "--frames"},
      {"", {"--frames", "12x"}, "--frames"},
      {"", {"--start-attr", "123"}, "--start-attr"},
      {"", {"--start-mode", "x"}, "--start-mode"},
      {"", {"--dump", "7"}, "--dump needs FRAME:FILE"},
      {"", {"--png", "x:y.png"}, "--png needs FRAME:FILE"},
      {"", {"--keys", dir + "/missing"}, "cannot read '" + dir + "/missing'"},
      {"", {"--trace", dir + "/no/such/dir/trace"}, "cannot write"},
      {"", {"--dump", "3:" + dir + "/no/such/dir/d"}, "cannot write"},
      {"10 press down\n12 hold down\n", {"--keys", keys, "--trace", trace}, "line 2: unknown event 'hold'"},
      {"# fine\n\n10 press down\n5 release down\n", {"--keys", keys, "--trace", trace}, "line 4: frame 5 comes after frame 10"},
      {"10 press space\n", {"--keys", keys, "--trace", trace}, "line 1: unknown key 'space'"},
      {"x press down\n", {"--keys", keys, "--trace", trace}, "line 1: expected a frame number"},
      {"10 bytes 1c 100\n", {"--keys", keys, "--trace", trace}, "line 1: '100' is not a hex byte"},
      {"10 press\n", {"--keys", keys, "--trace", trace}, "line 1: expected one key name"},
      {"10\n", {"--keys", keys, "--trace", trace}, "line 1: expected press, release or bytes"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(trace);
    if (!c.script.empty()) write_file(keys, c.script);
    const auto r = run_sim_args(c.args);
    const std::string what = c.args.empty() ? "" : c.args[0] + " " + (c.script.empty() ? "" : c.script);
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what << ": nothing ran";
    EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
    EXPECT_EQ(r.err.rfind("velquorinth-sim: ", 0), 0u) << r.err;
    EXPECT_FALSE(std::filesystem::exists(trace)) << what << ": no trace was started";
  }
  std::filesystem::remove_all(dir);
}

TEST(SimCommandLine, GoodScriptsAreAccepted) {
  const std::string dir = temp_dir();
  write_file(dir + "/keys", "# a comment\n\n  10   press   down  # trailing comment\r\n11 release down\n11 bytes e0 48 E0 c8\n12 press esc\n13 release esc\n");
  const auto r = run_sim_args({"--keys", dir + "/keys", "--trace=" + dir + "/trace", "--frames=50"});
  EXPECT_EQ(r.status, 18) << r.err;
  EXPECT_EQ(r.out, "velquorinth 1997\n\n");
  const std::string trace = read_file(dir + "/trace");
  EXPECT_NE(trace.find("11 in 60 e0"), std::string::npos);
  EXPECT_NE(trace.find("13 exit 18"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(SimCommandLine, TheFrameLimitStopsTheRunWithStatus124) {
  const std::string dir = temp_dir();
  const auto r = run_sim_args({"--frames", "40", "--trace", dir + "/trace", "--dump", "40:" + dir + "/d40"});
  EXPECT_EQ(r.status, 124);
  EXPECT_NE(r.err.find("stopped after frame 40"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string trace = read_file(dir + "/trace");
  EXPECT_NE(trace.find("40 out 3c8 05"), std::string::npos) << "frame 40 ran";
  EXPECT_EQ(trace.find("41 out 3c8 05"), std::string::npos) << "frame 41 did not";
  EXPECT_EQ(read_file(dir + "/d40").size(), 4000u);
  std::filesystem::remove_all(dir);
}

TEST(SimCommandLine, HelpDescribesTheContract) {
  const auto r = run_sim_args({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--keys", "--frames", "--trace", "--dump", "--png", "--start-attr", "--start-mode"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}
