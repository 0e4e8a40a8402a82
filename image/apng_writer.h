// Animated PNG of rendered frames, timed by the emulated frame clock.
//
// - Timing: frame F of the recording is shown from F x (frame period) on. Each delay is a whole
//   number of milliseconds (den 1000, what browsers count in), chosen so that the running
//   total is the true time rounded to the millisecond: it never drifts more than 0.5 ms.
// - A frame the caller does not add (nothing changed) lengthens the one before; a frame held
//   longer than a delay can say (65.535 s) is followed by 1x1 frames repeating a pixel.
// - Each added frame stores only the rectangle that changed, drawn over the one before
//   (dispose none, blend source). The first frame is the whole image (and the default image).
// - Pixels are 8-bit palette indices while the whole recording has at most 256 colours; the
//   frame that brings the 257th turns the file into RGB, re-encoding what was written.
// - The same frames give the same bytes. Every file carries the pHYs of its first frame's
//   pixels (see png.h).
//
// The stream must be seekable and readable ("w+b"): the frame count and the palette are filled
// in at finish. The writer does not close it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "image/png.h"
#include "render/render.h"

namespace image {

using render::Area;

// The length of one frame as a fraction of a second (for the VGA: 404100 / 28322000).
struct FramePeriod {
  std::int64_t numerator;
  std::int64_t denominator;
};

// Milliseconds from frame 0 to frame `frames`, rounded to the nearest.
std::int64_t frames_to_ms(std::uint64_t frames, FramePeriod period);

class ApngWriter {
 public:
  // Level: zlib's 1 (fastest) to 9 (smallest).
  ApngWriter(std::FILE* file, int width, int height, FramePeriod period, int level = 9);
  ~ApngWriter();
  ApngWriter(const ApngWriter&) = delete;
  ApngWriter& operator=(const ApngWriter&) = delete;

  // Adds frame `frame` (greater than the one added before): the whole image as it now is, and
  // the area that changed since the frame added before (ignored for the first). Returns false
  // on a write error, then `error()` says why.
  bool add_frame(std::uint64_t frame, ImageView image, Area changed);

  // Ends the recording at the start of frame `end` (after the last frame added): writes the
  // last frame, the frame count and the palette. Returns false on a write error.
  bool finish(std::uint64_t end);

  const std::string& error() const;
  bool started() const;  // a frame was added
  bool palette_coded() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace image
