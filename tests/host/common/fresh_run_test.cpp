// Running the program again in the same process, as a show's loop does: a run cut off in the
// middle (a key held, the keyboard handler installed, the pulse half way) leaves nothing behind,
// and the next run on a fresh PC does exactly what the first did, port for port.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/common/run_program.h"
#include "pc/emulated_pc.h"

namespace {

// The trace of a run on a fresh PC with the virtual clock: Down and Enter into the tutorial,
// Down held to scroll, cut off by the frame limit while it is held.
std::string cut_off_run() {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(std::tmpfile(), &std::fclose);
  pc::PcConfig config;
  config.clock = pc::ClockMode::Virtual;
  pc::EmulatedPc machine(config);
  machine.set_trace(trace.get());
  machine.set_frame_limit(400);
  const auto at = [](std::uint64_t f) { return static_cast<pc::Ticks>(f) * pc::FRAME_TICKS; };
  for (const auto& [frame, byte] : std::initializer_list<std::pair<std::uint64_t, std::uint8_t>>{
           {30, 0x50}, {31, 0xD0}, {60, 0x50}, {61, 0xD0}, {90, 0x1C}, {91, 0x9C}, {200, 0x50}})
    machine.schedule_key(at(frame), byte);
  EXPECT_THROW(host::run_program(machine), pc::FrameLimitReached);
  std::fflush(trace.get());
  std::string out;
  std::rewind(trace.get());
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, trace.get())) > 0;) out.append(buf, n);
  return out;
}

TEST(FreshRun, ARunCutOffLeavesTheNextOneAsTheFirst) {
  const std::string first = cut_off_run();
  ASSERT_GT(first.size(), 10000u);
  const std::string second = cut_off_run();
  EXPECT_EQ(second.size(), first.size());
  EXPECT_TRUE(second == first) << "the second run differs from the first";
}

}  // namespace
