// velquorinth-sim: the program on the emulated PC with a virtual clock, for scripts and tests.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/common/run_program.h"
#include "host/common/key_script.h"
#include "host/sim/sim_options.h"
#include "host/sim/sim_recording.h"
#include "pc/emulated_pc.h"
#include "render/render.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int fail(const std::string& message) {
  std::fprintf(stderr, "velquorinth-sim: %s\n", message.c_str());
  return 2;
}

std::string system_error(const std::string& what, const std::string& path) {
  return "cannot " + what + " '" + path + "': " + std::strerror(errno);
}

// Writes the dumps, PNGs and recordings of each frame as it is shown.
class SimHost final : public pc::Host {
 public:
  SimHost(std::vector<sim::FrameFile> dumps, std::vector<sim::FrameFile> pngs,
          std::vector<sim::SimRecording> recordings)
      : dumps_(std::move(dumps)), pngs_(std::move(pngs)), recordings_(std::move(recordings)) {
    auto by_frame = [](const sim::FrameFile& a, const sim::FrameFile& b) { return a.frame < b.frame; };
    std::stable_sort(dumps_.begin(), dumps_.end(), by_frame);
    std::stable_sort(pngs_.begin(), pngs_.end(), by_frame);
  }

  void present(const pc::Frame& frame) override {
    while (next_dump_ < dumps_.size() && dumps_[next_dump_].frame <= frame.number) write_dump(dumps_[next_dump_++], frame);
    while (next_png_ < pngs_.size() && pngs_[next_png_].frame <= frame.number) write_png(pngs_[next_png_++], frame);
    for (auto& r : recordings_) report(r.present(frame, error_));
  }

  // After the run the display goes on showing what it showed last.
  void finish(const pc::Frame& last) {
    while (next_dump_ < dumps_.size()) write_dump(dumps_[next_dump_++], last);
    while (next_png_ < pngs_.size()) write_png(pngs_[next_png_++], last);
    for (auto& r : recordings_) report(r.finish(last, error_));
  }

  bool failed() const { return failed_; }

 private:
  void report(bool ok) {
    if (ok) return;
    std::fprintf(stderr, "velquorinth-sim: %s\n", error_.c_str());
    failed_ = true;
  }

  void write_dump(const sim::FrameFile& f, const pc::Frame& frame) {
    File out(std::fopen(f.path.c_str(), "wb"));
    const std::size_t bytes = pc::SCREEN_CELLS * 2;
    if (!out || std::fwrite(frame.vga->text.data(), 1, bytes, out.get()) != bytes ||
        std::fclose(out.release()) != 0) {
      std::fprintf(stderr, "velquorinth-sim: %s\n", system_error("write", f.path).c_str());
      failed_ = true;
    }
  }

  void write_png(const sim::FrameFile& f, const pc::Frame& frame) {
    if (!renderer_) renderer_ = std::make_unique<render::Renderer>();
    renderer_->render(frame);
    std::string error;
    if (!render::write_png(f.path, renderer_->image(), error)) {
      std::fprintf(stderr, "velquorinth-sim: %s\n", error.c_str());
      failed_ = true;
    }
  }

  std::vector<sim::FrameFile> dumps_, pngs_;
  std::size_t next_dump_ = 0, next_png_ = 0;
  std::vector<sim::SimRecording> recordings_;
  std::string error_;
  std::unique_ptr<render::Renderer> renderer_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = sim::parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) return fail(error);
  if (options->help) {
    std::fputs(sim::usage_text, stdout);
    return 0;
  }

  std::vector<host::KeyEvent> events;
  if (options->keys) {
    std::ifstream in(*options->keys, std::ios::binary);
    if (!in) return fail(system_error("read", *options->keys));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return fail(system_error("read", *options->keys));
    auto parsed = host::parse_key_script(text.str(), error);
    if (!parsed) return fail(*options->keys + ": " + error);
    events = std::move(*parsed);
  }

  // Every output must be writable before anything runs. A recording is staged beside its
  // file and appears only when complete.
  std::vector<sim::SimRecording> recordings;
  for (const auto& r : options->records) {
    auto recording = sim::SimRecording::open(r, error);
    if (!recording) return fail(error);
    recordings.push_back(std::move(*recording));
  }
  File trace;
  if (options->trace) {
    trace.reset(std::fopen(options->trace->c_str(), "w"));
    if (!trace) return fail(system_error("write", *options->trace));
    static char buffer[1 << 20];
    std::setvbuf(trace.get(), buffer, _IOFBF, sizeof buffer);
  }
  for (const auto* list : {&options->dumps, &options->pngs}) {
    for (const auto& f : *list) {
      File probe(std::fopen(f.path.c_str(), "wb"));
      if (!probe) return fail(system_error("write", f.path));
    }
  }

  pc::PcConfig config;
  config.start_attr = options->start_attr;
  config.start_mode = options->start_mode;
  config.clock = pc::ClockMode::Virtual;
  pc::EmulatedPc machine(config);
  SimHost host(options->dumps, options->pngs, std::move(recordings));
  machine.set_host(&host);
  machine.set_trace(trace.get());
  machine.set_frame_limit(options->frames);
  for (const auto& e : events) machine.schedule_key(static_cast<pc::Ticks>(e.frame) * pc::FRAME_TICKS, e.byte);

  int status = 0;
  try {
    status = host::run_program(machine);
  } catch (const pc::FrameLimitReached& limit) {
    std::fflush(stdout);
    std::fprintf(stderr, "velquorinth-sim: stopped after frame %llu: the program had not ended\n",
                 static_cast<unsigned long long>(limit.frame));
    status = 124;
    machine.trace_exit(status);
  }
  host.finish(pc::Frame{machine.frame(), &machine.vga()});
  if (trace && (std::fflush(trace.get()) != 0 || std::ferror(trace.get()))) {
    std::fprintf(stderr, "velquorinth-sim: %s\n", system_error("write", *options->trace).c_str());
    return 2;
  }
  if (host.failed()) return 2;
  return status;
}
