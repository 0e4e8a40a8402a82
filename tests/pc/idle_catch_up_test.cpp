// The real-time clock idles while the program's frames repeat (a tall picture standing still
// polls the retrace every frame): the host is asked to sleep far past the next frame, and the
// frames slept through run at once when it wakes. The program cannot tell: on a host whose
// clock is a fake one that moves only while the host waits, a long session leaves the same
// trace, byte for byte, as the virtual clock's; every change of the screen is handed to the
// host when its frame is complete, never late; and standing still costs a wait every couple of
// seconds instead of two a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/run_program.h"
#include "pc/emulated_pc.h"
#include "tests/support/forked_child.h"

namespace {

using Clock = std::chrono::steady_clock;

// The README's recording (the pulse, Down three times, the tutorial scrolled), then back on the
// menu, the Editorial opened and left standing for 31 s, PgDn held for 1.4 s (a page, the key
// delay, a page ...), End, a short stand, Up held, 28 s of standing, Esc, Esc.
constexpr const char* SESSION = R"(100 press down
101 release down
150 press down
151 release down
200 press down
201 release down
250 press enter
251 release enter
330 press down
354 release down
600 press esc
604 release esc
700 press home
704 release home
800 press enter
804 release enter
3000 press pgdn
3100 release pgdn
3300 press end
3304 release end
3500 press up
3540 release up
5500 press esc
5504 release esc
5600 press esc
5604 release esc
)";

// The keys of the session at the moment the virtual clock gives them: half a frame into the
// retrace of their frame.
std::vector<host::KeyEvent> session() {
  std::string error;
  auto events = host::parse_key_script(SESSION, error);
  if (!events) throw std::runtime_error(error);
  return *events;
}
pc::Ticks tick_of(const host::KeyEvent& e) { return static_cast<pc::Ticks>(e.frame) * pc::FRAME_TICKS; }

// A trace written to memory.
class MemoryTrace {
 public:
  MemoryTrace() : stream_(open_memstream(&buffer_, &size_)) {}
  ~MemoryTrace() {
    std::fclose(stream_);
    std::free(buffer_);
  }
  MemoryTrace(const MemoryTrace&) = delete;
  MemoryTrace& operator=(const MemoryTrace&) = delete;
  std::FILE* stream() { return stream_; }
  std::string text() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

struct Presented {
  std::uint64_t frame;
  Clock::time_point at;  // the fake clock when it was handed over
  bool changed;          // it looks different from the frame handed over before
};

// A live host whose clock moves only while it waits: to the deadline, or to the next key.
class FakeClockHost final : public pc::Host {
 public:
  explicit FakeClockHost(std::vector<host::KeyEvent> keys) : keys_(std::move(keys)) {}

  void present(const pc::Frame& frame) override {
    shown.push_back({frame.number, now_, shown.empty() || !(*frame.vga == last_)});
    last_ = *frame.vga;
  }

  void wait(Clock::time_point deadline, std::vector<std::uint8_t>& bytes) override {
    waits.push_back(now_);
    if (waits.size() > 1'000'000) throw std::runtime_error("the program never ended");
    if (next_ < keys_.size()) {
      // One nanosecond past the key's tick, so that the PC counts it at that very tick.
      const Clock::time_point key_at =
          start() + pc::ticks_to_ns(tick_of(keys_[next_])) + std::chrono::nanoseconds(1);
      if (key_at <= deadline) {
        now_ = std::max(now_, key_at);
        for (const std::uint64_t frame = keys_[next_].frame;
             next_ < keys_.size() && keys_[next_].frame == frame;)
          bytes.push_back(keys_[next_++].byte);
        return;
      }
    }
    if (deadline == Clock::time_point::max())
      throw std::runtime_error("a wait without end and no key to come");
    now_ = std::max(now_, deadline);
  }

  Clock::time_point now() override { return now_; }
  static Clock::time_point start() { return Clock::time_point{} + std::chrono::hours(1); }

  std::vector<Clock::time_point> waits;  // when each began
  std::vector<Presented> shown;

 private:
  std::vector<host::KeyEvent> keys_;
  std::size_t next_ = 0;
  Clock::time_point now_ = start();
  pc::VgaState last_{};
};

// The virtual clock's host: the frames that changed the screen, each as a line in `file`.
class ChangeRecorder final : public pc::Host {
 public:
  explicit ChangeRecorder(std::FILE* file) : file_(file) {}
  void present(const pc::Frame& frame) override {
    if (frame.number == 0 || !(*frame.vga == last_))
      std::fprintf(file_, "%llu\n", static_cast<unsigned long long>(frame.number));
    last_ = *frame.vga;
  }

 private:
  std::FILE* file_;
  pc::VgaState last_{};
};

std::string read_all(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, file)) > 0;) text.append(buf, n);
  return text;
}

Clock::time_point frame_time(std::uint64_t frame) {
  return FakeClockHost::start() + pc::ticks_to_ns(pc::retrace_end(static_cast<std::int64_t>(frame)));
}

TEST(IdleCatchUp, AStillTallPictureSleepsAndTheProgramCannotTell) {
  const std::vector<host::KeyEvent> keys = session();

  // The program's globals start from their load-time values once a process: the virtual run
  // goes in a child of its own, with its trace and the frames that changed the screen in files.
  std::FILE* trace_file = std::tmpfile();
  std::FILE* changes_file = std::tmpfile();
  ASSERT_TRUE(trace_file != nullptr && changes_file != nullptr);
  const int status = testing_support::in_child({}, [&] {
    ChangeRecorder recorder(changes_file);
    pc::EmulatedPc machine;
    machine.set_host(&recorder);
    machine.set_trace(trace_file);
    for (const host::KeyEvent& e : keys) machine.schedule_key(tick_of(e), e.byte);
    const int result = host::run_program(machine);
    std::fflush(trace_file);
    std::fflush(changes_file);
    return result;
  });
  EXPECT_EQ(status, 18);
  const std::string expected = read_all(trace_file);
  std::vector<std::uint64_t> changed;
  {
    std::istringstream in(read_all(changes_file));
    for (std::uint64_t f; in >> f;) changed.push_back(f);
  }
  std::fclose(trace_file);
  std::fclose(changes_file);

  MemoryTrace realtime_trace;
  FakeClockHost host(keys);
  {
    pc::PcConfig config;
    config.clock = pc::ClockMode::RealTime;
    pc::EmulatedPc machine(config);
    machine.set_host(&host);
    machine.set_trace(realtime_trace.stream());
    EXPECT_EQ(host::run_program(machine), 18);
  }

  const std::string got = realtime_trace.text();
  ASSERT_GT(expected.size(), 100'000u);
  if (expected != got) {
    std::size_t at = 0;
    while (at < expected.size() && at < got.size() && expected[at] == got[at]) ++at;
    const std::size_t line = expected.rfind('\n', at) == std::string::npos ? 0 : expected.rfind('\n', at) + 1;
    FAIL() << "the traces part at byte " << at << ": virtual '" << expected.substr(line, 60)
           << "', real time '" << got.substr(line, 60) << "'";
  }

  // Every frame that changed the screen reaches the host, by the time it is complete: a frame
  // computed at once after a sleep would come up to the sleep's bound late, or not at all.
  ASSERT_GT(changed.size(), 500u) << "the pulse, the highlight, the scrolls";
  std::size_t next = 0;
  for (const std::uint64_t frame : changed) {
    while (next < host.shown.size() && host.shown[next].frame < frame) ++next;
    if (next == host.shown.size() || host.shown[next].frame != frame) {
      ADD_FAILURE() << "frame " << frame << " changed the screen and was never shown";
      break;
    }
    const Clock::time_point at = host.shown[next].at;
    if (frame > 0 && at > frame_time(frame)) {
      ADD_FAILURE() << "frame " << frame << " was shown "
                    << std::chrono::duration<double, std::milli>(at - frame_time(frame)).count()
                    << " ms late";
      break;
    }
  }

  // Standing still in the Editorial (frames 900 to 2950, 29 s; frames 3800 to 5450, 23 s): a
  // wait every bound, where each frame took two.
  const auto bound = pc::EmulatedPc::IDLE_BOUND;
  for (const auto& [from, to] : {std::pair{900, 2950}, std::pair{3800, 5450}}) {
    const auto begun = std::count_if(host.waits.begin(), host.waits.end(), [&](Clock::time_point w) {
      return w >= frame_time(from) && w < frame_time(to);
    });
    const auto seconds = std::chrono::duration<double>(frame_time(to) - frame_time(from)).count();
    SCOPED_TRACE("frames " + std::to_string(from) + " to " + std::to_string(to));
    EXPECT_LE(begun, static_cast<long>(seconds / std::chrono::duration<double>(bound).count()) + 2);
    EXPECT_GE(begun, static_cast<long>(seconds / std::chrono::duration<double>(bound).count()) - 1)
        << "the sleeps are bounded";
  }
}

}  // namespace
