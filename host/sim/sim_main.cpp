// velquorinth-sim: the program on the emulated PC with a virtual clock, for scripts and tests.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "files/remove_on_signals.h"
#include "host/common/key_script.h"
#include "host/common/quote.h"
#include "host/common/run_program.h"
#include "host/sim/outputs.h"
#include "host/sim/sim_options.h"
#include "host/sim/sim_recording.h"
#include "image/png.h"
#include "pc/emulated_pc.h"
#include "render/four_three.h"
#include "render/render.h"

namespace {

// Prints one line and returns the exit status for a bad command line or output, so that main() can
// end with `return fail(...)`.
int fail(const std::string& message) {
  std::fprintf(stderr, "velquorinth-sim: %s\n", message.c_str());
  return 2;
}

// An output of one frame: a text-memory dump or a PNG.
struct FrameOutput {
  std::uint64_t frame;
  sim::OutputFile* file;
};

// Writes the dumps, PNGs and recordings of each frame as it is shown.
class SimHost final : public pc::Host {
 public:
  SimHost(std::vector<FrameOutput> dumps, std::vector<FrameOutput> pngs,
          std::vector<sim::SimRecording> recordings, bool four_three)
      : dumps_(std::move(dumps)),
        pngs_(std::move(pngs)),
        recordings_(std::move(recordings)),
        four_three_(four_three) {
    // present() and finish() walk each list with a single index, which needs it in frame order.
    // The stable sort keeps outputs for the same frame in command-line order.
    auto by_frame = [](const FrameOutput& a, const FrameOutput& b) { return a.frame < b.frame; };
    std::stable_sort(dumps_.begin(), dumps_.end(), by_frame);
    std::stable_sort(pngs_.begin(), pngs_.end(), by_frame);
  }

  void present(const pc::Frame& frame) override {
    // `<=` lets one call write several dumps of the same frame, and catches a frame number that
    // was never presented: with frames 4 and 6 shown, a dump for 5 is written from 6.
    while (next_dump_ < dumps_.size() && dumps_[next_dump_].frame <= frame.number)
      write_dump(dumps_[next_dump_++], frame);
    while (next_png_ < pngs_.size() && pngs_[next_png_].frame <= frame.number)
      write_png(pngs_[next_png_++], frame);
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
  // Prints what the caller has just put in error_, so error_ must be set before a call with false.
  // A failure does not stop the run; failed_ stays set, and main() reads it once the run is over.
  void report(bool ok) {
    if (ok) return;
    std::fprintf(stderr, "velquorinth-sim: %s\n", error_.c_str());
    failed_ = true;
  }

  // The dump goes into the output's stream; a failure to write it shows when it is closed.
  void write_dump(const FrameOutput& f, const pc::Frame& frame) {
    // Two bytes a cell: 2000 cells make the 4000 bytes that the help text promises.
    const std::size_t bytes = pc::SCREEN_CELLS * 2;
    std::fwrite(frame.vga->text.data(), 1, bytes, f.file->stream());
  }

  void write_png(const FrameOutput& f, const pc::Frame& frame) {
    // Built at the first PNG and kept for the later ones, so a run without --png does not pay for
    // it.
    if (!renderer_) renderer_ = std::make_unique<render::Renderer>();
    renderer_->render(frame);
    std::string reason;
    // Declared outside the branch because the 4:3 view refers to these pixels, and encode_png()
    // reads them after the branch has ended.
    std::vector<std::uint32_t> stretched;
    render::ImageView pixels = render::view(renderer_->image());
    if (four_three_) {
      stretched = render::four_three(renderer_->image());
      pixels = {stretched, render::FOUR_THREE_WIDTH, render::FOUR_THREE_HEIGHT, true};
    }
    if (!image::encode_png(f.file->stream(), pixels, reason)) {
      error_ = f.file->error_line(reason);
      report(false);
    }
  }

  std::vector<FrameOutput> dumps_, pngs_;
  // The first entry of each sorted list not yet written. finish() goes on from here, so no output
  // is written twice.
  std::size_t next_dump_ = 0, next_png_ = 0;
  std::vector<sim::SimRecording> recordings_;
  std::string error_;
  std::unique_ptr<render::Renderer> renderer_;
  bool four_three_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = sim::parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) return fail(error);
  if (options->help) {
    std::fputs(sim::usage_text, stdout);
    if (std::fflush(stdout) != 0)
      return fail(std::string("cannot write to standard output: ") + std::strerror(errno));
    return 0;
  }

  // Files no output may replace: the key script, and where standard output and error go.
  std::vector<sim::ReservedFile> reserved;
  std::vector<host::KeyEvent> events;
  if (const auto out = sim::descriptor_identity(STDOUT_FILENO))
    reserved.push_back({"standard output's file", *out});
  if (const auto err = sim::descriptor_identity(STDERR_FILENO))
    reserved.push_back({"standard error's file", *err});
  if (options->keys) {
    // The script is loaded before any output is opened, so a bad one ends the run with nothing
    // created.
    auto parsed = host::load_key_script(*options->keys, error);
    if (!parsed) return fail(error);
    events = std::move(*parsed);
    if (const auto script = sim::regular_file_identity(*options->keys))
      reserved.push_back({"the key script " + host::quoted(*options->keys), *script});
  }

  // Every output is known to be writable, and no two of them one file, before anything runs.
  // A run ended by a signal leaves no temporary file behind.
  files::remove_staged_files_on_signals();
  // add() only records the paths; files appear in open(), by which time the signal handling above
  // is in place. The pointers taken from add() below stay good while more outputs are added.
  sim::Outputs outputs;
  sim::OutputFile* trace = options->trace ? &outputs.add("--trace", *options->trace) : nullptr;
  std::vector<FrameOutput> dumps, pngs;
  for (const auto& f : options->dumps)
    dumps.push_back({f.frame, &outputs.add("--dump " + std::to_string(f.frame), f.path)});
  for (const auto& f : options->pngs)
    pngs.push_back({f.frame, &outputs.add("--png " + std::to_string(f.frame), f.path)});
  // Kept in the order of options->records, since the loop after open() pairs the two by index. The
  // `true` marks a writer that seeks, which a recording is and the other outputs are not.
  std::vector<sim::OutputFile*> recorded;
  for (const auto& r : options->records)
    recorded.push_back(
        &outputs.add("--record " + std::to_string(r.from) + "-" + std::to_string(r.to), r.path, true));
  if (!outputs.open(reserved, error)) return fail(error);
  // Recordings are made only after open(), because their constructor takes the output's stream,
  // which is null until then.
  std::vector<sim::SimRecording> recordings;
  for (std::size_t i = 0; i < options->records.size(); ++i)
    recordings.emplace_back(options->records[i], *recorded[i], options->four_three);
  if (trace) {
    // setvbuf() has to come before the first write to the stream, and the buffer has to last until
    // the stream is closed. Being static, this 1 MiB outlives `outputs` on each way out of main().
    static char buffer[1 << 20];
    std::setvbuf(trace->stream(), buffer, _IOFBF, sizeof buffer);
  }

  pc::PcConfig config;
  config.start_attr = options->start_attr;
  config.start_mode = options->start_mode;
  config.clock = pc::ClockMode::Virtual;
  pc::EmulatedPc machine(config);
  SimHost host(std::move(dumps), std::move(pngs), std::move(recordings), options->four_three);
  machine.set_host(&host);
  machine.set_trace(trace ? trace->stream() : nullptr);
  machine.set_frame_limit(options->frames);
  // The cast comes before the multiplication, so the product is computed in the clock's own type
  // and not in a narrower one the frame number may have.
  for (const auto& e : events)
    machine.schedule_key(static_cast<pc::Ticks>(e.frame) * pc::FRAME_TICKS, e.byte);

  int status = 0;
  try {
    status = host::run_program(machine);
  } catch (const pc::FrameLimitReached& limit) {
    // The program's own output goes out first, so that it stands before this message when both
    // streams lead to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "velquorinth-sim: stopped after frame %llu: the program had not ended\n",
                 static_cast<unsigned long long>(limit.frame));
    status = 124;
    // The program did not end by itself, so its exit is traced here, with 124, while the trace is
    // still attached.
    machine.trace_exit(status);
  }
  // Reached after a normal end and after the frame limit alike. Outputs for frames the run never
  // got to are written from the last screen: with --frames 10, a --dump for frame 50 holds what
  // was showing at the stop.
  host.finish(pc::Frame{machine.frame(), &machine.vga()});
  // commit() and discard() close the trace's stream, so the machine has to let go of it first.
  machine.set_trace(nullptr);
  // A failed PNG or recording makes the whole set void: the other outputs are dropped too, and
  // status 2 replaces the program's own.
  if (host.failed()) {
    outputs.discard();
    return 2;
  }
  std::vector<std::string> errors;
  if (!outputs.commit(errors)) {
    // fail() is called here for its message alone; the status is returned once, after all the
    // lines.
    for (const auto& e : errors) fail(e);
    return 2;
  }
  // Still 124 when the frame limit was reached: such a run counts as complete, and its outputs
  // have been put in place.
  return status;
}
