/*
 * Checks what TraceLog leaves behind: the lines in its file, the one message on standard error
 * when writing fails, and the error text when the file can't be opened.
 */
#include "host/window/trace_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using host::window::TraceLog;

TEST(TraceLog, WritesStampedLines) {
  const auto path = std::filesystem::temp_directory_path() / ("velq-trace-" + std::to_string(getpid()));
  {
    // The inner scope destroys the log before its file is read back.
    TraceLog t;
    std::string error;
    ASSERT_TRUE(t.open(path.string(), error)) << error;
    t.pace("emulated", 70.0866);
    const std::vector<std::uint8_t> keys = {0xE0, 0x50};
    t.keys(keys);
    t.frame(17, {0, 48, 720, 16});
  }
  std::ifstream in(path);
  std::vector<std::string> rest;
  // Extraction stops at the space after the stamp, so the lines expected below begin with one.
  for (std::string stamp, line; in >> stamp && std::getline(in, line);) {
    EXPECT_NE(stamp.find('.'), std::string::npos) << stamp;
    rest.push_back(line);
  }
  EXPECT_EQ(rest, (std::vector<std::string>{" pace emulated 70.087", " key e0", " key 50",
                                            " frame 17 720x16+0+48"}));
  std::filesystem::remove(path);
}

TEST(TraceLog, AFullDiskIsSaidOnceAndTheTraceStops) {
  TraceLog t;
  std::string error;
  // Linux lets this device be opened but fails each write with "no space left", so the failure
  // comes after open has succeeded.
  ASSERT_TRUE(t.open("/dev/full", error)) << error;
  testing::internal::CaptureStderr();
  t.pace("display", 60);
  t.frame(1, {});
  t.frame(2, {});
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said,
            "velquorinth: VELQUORINTH_TRACE: cannot write '/dev/full': No space left on device; the trace "
            "stops here\n");
}

TEST(TraceLog, AFileThatCannotBeMadeIsAnError) {
  TraceLog t;
  std::string error;
  EXPECT_FALSE(t.open("/nonexistent-dir/trace", error));
  EXPECT_EQ(error, "cannot write '/nonexistent-dir/trace': No such file or directory");
}

}  // namespace
