/*
 * Records the live display to an APNG or GIF on a second thread. start() opens a staged file and
 * launches the encoder, offer() copies frames into a ring of slots, run() takes them out in order,
 * and encode() renders each one and passes it to whichever writer was made. The two threads share
 * only the ring, its counters and the failure state; the rest of the session belongs to one thread
 * until stop() joins the encoder. stop() then closes the stream and moves the file to its final
 * name.
 */
#include "capture/live_recorder.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "capture/capture_name.h"
#include "files/staged_file.h"
#include "image/apng_writer.h"
#include "image/gif_writer.h"
#include "pc/time.h"
#include "render/four_three.h"
#include "render/render.h"

namespace capture {

namespace {

// The encoder must keep up with scrolling, where every frame changes whole: zlib's fastest
// level, about a millisecond for such a frame (at the default level, five).
constexpr int LEVEL = 1;

struct Slot {
  std::uint64_t number = 0;
  pc::VgaState vga;
};

}  // namespace

// Everything one recording needs, made by start() and taken out of the recorder by stop(), so
// nothing carries over into the next. The writers are handed file's stream, so `file` is declared
// before them and is destroyed after them.
struct LiveRecorder::Session {
  CaptureTarget target;
  files::StagedFile file;
  std::vector<Slot> slots = std::vector<Slot>(QUEUE_FRAMES);

  // The queue: the host's thread moves head, the encoder's tail; `signal` changes whenever
  // there is something for the encoder to look at.
  std::atomic<std::uint64_t> head{0}, tail{0}, signal{0};
  // The release store to `failed` publishes failure_message; another thread may read the text only
  // after an acquire load has seen true.
  std::atomic<bool> stopping{false}, failed{false};
  std::string failure_message;  // written before `failed` is set

  // The host's thread only.
  std::uint64_t last_offered = 0, skipped = 0;
  // Tells "nothing offered yet" from "frame 0 offered", since last_offered starts at 0 and would
  // otherwise turn a first frame numbered 0 away.
  bool offered = false;

  // The encoder's thread only, until it is joined.
  render::Renderer renderer;
  std::unique_ptr<render::FourThree> stretched;  // none in the raw form
  std::unique_ptr<image::ApngWriter> writer;     // one of the two
  std::unique_ptr<image::GifWriter> gif;
  std::uint64_t first_encoded = 0;
  std::thread encoder;

  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  // The picture size is fixed here for the whole recording, and exactly one writer is made. The
  // helpers below choose by testing `gif`, so it must stay null for an APNG.
  Session(files::StagedFile f, CaptureForm form, RecordingFile kind) : file(std::move(f)) {
    if (form == CaptureForm::FourThree) stretched = std::make_unique<render::FourThree>();
    const int w = stretched ? render::FOUR_THREE_WIDTH : render::WIDTH;
    const int h = stretched ? render::FOUR_THREE_HEIGHT : render::HEIGHT;
    if (kind == RecordingFile::Gif)
      gif = std::make_unique<image::GifWriter>(file.stream(), w, h,
                                               image::GifPeriod{pc::FRAME_TICKS, pc::DOT_CLOCK_HZ});
    else
      writer = std::make_unique<image::ApngWriter>(
          file.stream(), w, h, image::FramePeriod{pc::FRAME_TICKS, pc::DOT_CLOCK_HZ}, LEVEL);
  }

  bool any_frame() const { return gif ? gif->started() : writer->started(); }
  const std::string& error() const { return gif ? gif->error() : writer->error(); }
  bool add(std::uint64_t number, render::ImageView view, render::Area area) {
    return gif ? gif->add_frame(number, view.pixels, {area.x, area.y, area.w, area.h})
               : writer->add_frame(number, view, area);
  }
  bool finish(std::uint64_t end) { return gif ? gif->finish(end) : writer->finish(end); }

  // The first write that fails stops the recording: its temporary file goes at once (a full
  // disk does not stay full until the user presses the key again), and nothing more is encoded.
  void fail(const std::string& why) {
    file.discard();
    failure_message = "Recording failed: " + file.error_line(why) + " (stopped, nothing kept)";
    failed.store(true, std::memory_order_release);
  }

  // Runs on the encoder's thread. An exception leaving a thread's function would end the program,
  // so those derived from std::exception become an ordinary failure. Frames keep the display's own
  // numbers, so a skipped frame leaves a gap: 7 followed by 9 tells the writer that 7 lasted two
  // periods.
  void encode(const Slot& slot) {
    try {
      if (!renderer.render(pc::Frame{slot.number, &slot.vga})) return;
      // Noted before add(), while the writer has not yet started; stop() counts the length from
      // here.
      if (!any_frame()) first_encoded = slot.number;
      bool written = false;
      if (stretched) {
        const render::Area area = stretched->update(renderer.image(), renderer.changed_area());
        written = add(slot.number, stretched->view(), area);
      } else {
        written = add(slot.number, render::view(renderer.image()), renderer.changed_area());
      }
      if (!written) return fail(error());
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }

  void run() {
    for (;;) {
      // Read before head is checked: if a frame arrives after that check, signal no longer equals
      // `seen` and wait() returns at once. Read afterwards, the wake-up could be missed and the
      // thread would sleep with work waiting.
      const std::uint64_t seen = signal.load(std::memory_order_acquire);
      const std::uint64_t t = tail.load(std::memory_order_relaxed);
      if (t == head.load(std::memory_order_acquire)) {
        if (stopping.load(std::memory_order_acquire)) return;
        signal.wait(seen, std::memory_order_acquire);
        continue;
      }
      // After a failure slots are still consumed, only not encoded.
      if (!failed.load(std::memory_order_relaxed)) encode(slots[t % QUEUE_FRAMES]);
      // Advanced only once encode() has finished with the slot, because from then on the host may
      // overwrite it.
      tail.store(t + 1, std::memory_order_release);
    }
  }

  void wake() {
    signal.fetch_add(1, std::memory_order_release);
    signal.notify_one();
  }
};

LiveRecorder::LiveRecorder() = default;

// Destroying a std::thread that is still joinable terminates the program, so a running session has
// to go through stop(), which joins it.
LiveRecorder::~LiveRecorder() {
  if (session_) stop();
}

bool LiveRecorder::start(const std::string& folder, std::chrono::system_clock::time_point when,
                         CaptureForm form, std::string& message, RecordingFile kind) {
  if (session_) {
    message = "Recording already running";
    return false;
  }
  CaptureTarget target = capture_target(folder, when, kind == RecordingFile::Gif ? ".gif" : ".apng");
  std::string error;
  auto file = files::StagedFile::open(target.first, error);
  if (!file) {
    message = "Recording failed: " + error;
    return false;
  }
  auto session = std::make_unique<Session>(std::move(*file), form, kind);
  session->target = std::move(target);
  // The thread keeps a plain pointer to the session. Moving the unique_ptr into session_ does not
  // move the object, so the pointer stays good. The target is set before the thread starts.
  session->encoder = std::thread([s = session.get()] { s->run(); });
  session_ = std::move(session);
  message = "Recording to " + session_->target.folder + " ...";
  return true;
}

bool LiveRecorder::recording() const { return session_ != nullptr; }

std::optional<std::chrono::steady_clock::time_point> LiveRecorder::started_at() const {
  if (!session_) return std::nullopt;
  return session_->started;
}

void LiveRecorder::offer(const pc::Frame& frame) {
  Session* s = session_.get();
  if (s == nullptr || frame.vga == nullptr || s->failed.load(std::memory_order_relaxed)) return;
  if (s->offered && frame.number <= s->last_offered) return;  // shown already
  s->offered = true;
  // Updated even if the frame is then skipped, so the recording's end still covers it.
  s->last_offered = frame.number;
  const std::uint64_t h = s->head.load(std::memory_order_relaxed);
  // Both counters only grow and the slot is the remainder: head 40 and tail 8 differ by 32, so the
  // queue is full; at head 41 and tail 10 the frame goes into slot 9.
  if (h - s->tail.load(std::memory_order_acquire) == QUEUE_FRAMES) {
    ++s->skipped;
    return;
  }
  Slot& slot = s->slots[h % QUEUE_FRAMES];
  slot.number = frame.number;
  slot.vga = *frame.vga;
  // Published after the slot is filled; the encoder's acquire load of head then sees the whole
  // copy.
  s->head.store(h + 1, std::memory_order_release);
  s->wake();
}

std::optional<std::string> LiveRecorder::failure() const {
  if (session_ && session_->failed.load(std::memory_order_acquire)) return session_->failure_message;
  return std::nullopt;
}

StopResult LiveRecorder::stop() {
  StopResult r;
  if (!session_) {
    r.message = "No recording is running";
    return r;
  }
  // Taken out first, so the recorder is idle again whichever way this returns.
  std::unique_ptr<Session> s = std::move(session_);
  s->stopping.store(true, std::memory_order_release);
  s->wake();
  s->encoder.join();
  r.skipped = s->skipped;
  if (s->failed.load(std::memory_order_acquire)) {
    s->file.discard();
    r.message = s->failure_message;
    return r;
  }
  if (!s->any_frame()) {
    s->file.discard();
    r.message = "Recording stopped before a frame was shown: nothing saved";
    return r;
  }
  // One past the last frame offered. With frames 100 to 800, `end` is 801 and the recording covers
  // 701 frames, shown as 10.0 s.
  const std::uint64_t end = s->last_offered + 1;
  std::string error;
  if (!s->finish(end)) {
    s->file.discard();
    r.message = "Recording failed: " + s->file.error_line(s->error());
    return r;
  }
  if (!commit_under_free_name(s->file, s->target, r.path, error)) {
    r.message = "Recording failed: " + error;
    return r;
  }
  r.ok = true;
  r.frames = end - s->first_encoded;
  char seconds[32];
  std::snprintf(
      seconds, sizeof seconds, "%.1f",
      static_cast<double>(image::frames_to_ms(r.frames, {pc::FRAME_TICKS, pc::DOT_CLOCK_HZ})) / 1000);
  r.message = "Recording saved: " + r.path + " (" + seconds + " s" +
              (r.skipped ? ", " + std::to_string(r.skipped) + " frames skipped" : std::string()) + ")";
  return r;
}

}  // namespace capture
