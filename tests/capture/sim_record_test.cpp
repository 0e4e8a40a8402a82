// velquorinth-sim --record on the command line: checked before anything runs, and a recording
// that cannot be written is one line and status 2 with nothing left behind. (The recordings'
// frames and timing are read back in apng_readback_test.py.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/image/apng_decode.h"
#include "tests/support/files.h"
#include "tests/support/sim_run.h"

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::run_sim_args;
using testing_support::temp_dir;

TEST(SimRecord, BadRecordingsAreOneLineAndStatus2WithNothingLeftBehind) {
  const std::string dir = temp_dir();
  struct Case {
    std::string value, message;
  };
  const Case cases[] = {
      {"5-3:" + dir + "/r.apng",
       "--record needs FROM-TO:FILE with FROM no later than TO, TO at most 22824479180533, not '5-3:"},
      {"0-22824479180534:" + dir + "/r.apng", "TO at most 22824479180533, not '0-22824479180534:"},
      {"0-18446744073709551615:" + dir + "/r.apng", "TO at most 22824479180533"},
      {"5:" + dir + "/r.apng", "--record needs FROM-TO:FILE"},
      {"5-x:" + dir + "/r.apng", "--record needs FROM-TO:FILE"},
      {"-5:" + dir + "/r.apng", "--record needs FROM-TO:FILE"},
      {"0-5:", "--record needs FROM-TO:FILE"},
      {"0-5:" + dir + "/missing/r.apng",
       "cannot write '" + dir + "/missing/r.apng': No such file or directory"},
      {"0-5:" + dir, "cannot write '" + dir + "': Is a directory"},
  };
  for (const Case& c : cases) {
    const auto r = run_sim_args({"--record", c.value, "--trace", dir + "/trace"});
    EXPECT_EQ(r.status, 2) << c.value;
    EXPECT_EQ(r.err, "velquorinth-sim: " + r.err.substr(17)) << c.value;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.value << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(fs::is_empty(dir)) << c.value << ": nothing ran, nothing was created";
  }
  fs::remove_all(dir);
}

TEST(SimRecord, AFullDiskEndsTheRunWithStatus2) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const auto r = run_sim_args({"--frames", "30", "--record", "0-20:/dev/full"});
  EXPECT_EQ(r.status, 2);
  // A device takes the recording when the run is complete, and fails then.
  EXPECT_EQ(r.err,
            "velquorinth-sim: stopped after frame 30: the program had not ended\n"
            "velquorinth-sim: cannot write '/dev/full': No space left on device\n");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A recording is one of the run's outputs: it takes its place with the others when the run is
// complete, or, when the run fails, not at all.
TEST(SimRecord, ARecordingIsRefusedOrDroppedWithTheOtherOutputs) {
  const std::string dir = temp_dir();
  const auto same = run_sim_args({"--record", "0-5:" + dir + "/r.apng", "--trace", dir + "/./r.apng"});
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(same.err, "velquorinth-sim: the outputs '" + dir + "/./r.apng' (--trace) and '" + dir +
                          "/r.apng' (--record 0-5) are one file\n");
  EXPECT_TRUE(fs::is_empty(dir));
  const auto failed =
      run_sim_args({"--frames", "30", "--record", "0-20:" + dir + "/r.apng", "--dump", "5:/dev/full"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_NE(failed.err.find("velquorinth-sim: cannot write '/dev/full': No space left on device\n"),
            std::string::npos)
      << failed.err;
  EXPECT_TRUE(fs::is_empty(dir)) << "the recording was dropped with the run";
  fs::remove_all(dir);
}

TEST(SimRecord, RecordingsAppearWhenTheRunIsCompleteRangesPastItsEndIncluded) {
  // The program ends at frame 40 (Esc on the menu); a range past the end holds what there is.
  const std::string dir = temp_dir();
  testing_support::write_file(dir + "/keys", "30 press esc\n31 release esc\n");
  const auto r = run_sim_args({"--keys", dir + "/keys", "--record", "10-20:" + dir + "/a.apng", "--record",
                               "25-500:" + dir + "/b.apng", "--record", "400-410:" + dir + "/c.apng"});
  EXPECT_EQ(r.status, 18) << r.err;
  EXPECT_EQ(testing_support::file_names(dir),
            (std::vector<std::string>{"a.apng", "b.apng", "c.apng", "keys"}));
  for (const char* name : {"a.apng", "b.apng", "c.apng"})
    EXPECT_EQ(read_file(dir + "/" + name).substr(1, 3), "PNG") << name;
  fs::remove_all(dir);
}

TEST(SimRecord, HelpListsRecord) {
  const auto r = run_sim_args({"--help"});
  EXPECT_NE(r.out.find("--record FROM-TO:FILE"), std::string::npos) << r.out;
}

// A recording ends with the run: a range far past the end holds the frames there were and is
// not padded with the last one to TO (which, to the end of the clock, would fill the disk).
TEST(SimRecord, ARangePastTheRunsEndRecordsWhatThereIs) {
  const std::string dir = temp_dir();
  testing_support::write_file(dir + "/keys", "10 press esc\n11 release esc\n");
  const auto r = run_sim_args(
      {"--keys", dir + "/keys", "--trace", dir + "/trace", "--record", "0-1000000:" + dir + "/all.apng",
       "--record", "5-20000000:" + dir + "/tail.apng", "--record", "500-600:" + dir + "/late.apng"});
  ASSERT_EQ(r.status, 18) << r.err;
  const std::string trace = read_file(dir + "/trace");
  const auto exit_at = trace.rfind(" exit 18");
  const auto line_start = trace.rfind('\n', exit_at) + 1;
  const std::uint64_t last = std::stoull(trace.substr(line_start, exit_at - line_start));
  const double frame_ms = 404100.0 / 28322.0;
  struct Case {
    const char* name;
    std::uint64_t frames;  // the length it shows
  } cases[] = {{"all.apng", last + 1}, {"tail.apng", last + 1 - 5}, {"late.apng", 1}};
  for (const Case& c : cases) {
    const std::string bytes = read_file(dir + "/" + c.name);
    EXPECT_LT(bytes.size(), 200000u) << c.name;
    const auto d = capture_test::decode_apng(bytes);
    ASSERT_EQ(d.error, "") << c.name;
    double ms = 0;
    for (const auto& f : d.frames) ms += 1000.0 * f.delay_num / f.delay_den;
    EXPECT_NEAR(ms, c.frames * frame_ms, 0.5) << c.name << ": the run's " << c.frames << " frames";
  }
  fs::remove_all(dir);
}
