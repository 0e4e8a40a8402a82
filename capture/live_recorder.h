// Recordings from the live hosts: what the display shows, as an animated PNG at the 70.087 Hz
// frame clock, made on a second thread so the emulated clock never waits for it; 1440x1080
// (4:3 by its pixels, see render/four_three.h) or, in the raw form, the display's 720x400.
//
// The host's thread (the program's) hands over each frame it is given with offer(): a copy
// of the VGA state into a bounded queue, no waiting, no allocation. A second thread renders
// the frames with a renderer of its own and encodes them (see image/apng_writer.h). If that
// thread falls behind and the queue is full, a frame is skipped: the one before it shows a
// frame longer, the timing stays exact, and the next frame shows the display as it then is.
//
// Use, from the host's thread:
//   capture::LiveRecorder recorder;                      // one per host, idle
//   recorder.start(folder, std::chrono::system_clock::now(), form, message);   // key pressed
//   recorder.offer(frame);                               // in present(), every frame
//   if (auto failed = recorder.failure()) show(*failed); // e.g. the disk filled up
//   auto result = recorder.stop();                       // key pressed again
//   show(result.message);                                // "Recording saved: PATH ..."
// The file is velquorinth-YYYYMMDD-HHMMSS.apng, or .gif (the start's local time, -2, -3 ...
// when the name is taken) in `folder`; it is written under a hidden temporary name beside it and
// renamed into place at stop, so no half recording is ever seen. Destroying a recorder that
// is recording stops it and keeps the file.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "capture/capture_form.h"
#include "pc/vga_state.h"

namespace capture {

struct StopResult {
  bool ok = false;
  std::string path;           // the recording, when ok
  std::string message;        // one line for the window or terminal title
  std::uint64_t frames = 0;   // frames of the display the recording covers
  std::uint64_t skipped = 0;  // frames skipped because the encoder was behind
};

class LiveRecorder {
 public:
  // Frames the queue holds (each a copy of the VGA state, about 33 KiB).
  static constexpr std::size_t QUEUE_FRAMES = 32;

  LiveRecorder();
  ~LiveRecorder();
  LiveRecorder(const LiveRecorder&) = delete;
  LiveRecorder& operator=(const LiveRecorder&) = delete;

  // Starts a recording into `folder`, named after `when`. False, with a one-line message,
  // when its file cannot be made there (then nothing is created) or one is already running.
  bool start(const std::string& folder, std::chrono::system_clock::time_point when, CaptureForm form,
             std::string& message, RecordingFile kind = RecordingFile::Apng);
  bool recording() const;
  // When the running recording started (steady clock), for the title's running time.
  std::optional<std::chrono::steady_clock::time_point> started_at() const;

  // Every frame the host is given while recording, in order. Never blocks.
  void offer(const pc::Frame& frame);

  // Why the recording failed (a write error on the encoder's thread), as soon as it did; by
  // then its temporary file is removed, and the recording takes no more frames. stop() reports
  // the same and makes the recorder idle.
  std::optional<std::string> failure() const;

  // Ends the recording after the last frame offered: waits for the encoder to finish the
  // queue, then renames the file into place.
  StopResult stop();

 private:
  struct Session;
  std::unique_ptr<Session> session_;
};

}  // namespace capture
