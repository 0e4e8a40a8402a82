// Animated GIF of frames timed by a frame clock, written with giflib, for places that take no
// animated PNG.
//
// - Timing: frame F of the recording is shown from F x (frame period) on. A GIF holds delays in
//   hundredths of a second; each frame starts at its true time rounded to the hundredth, so
//   the error never grows past 5 ms however long the recording. A frame the caller does not
//   add (nothing changed) lengthens the one before; a frame held longer than a delay can say
//   (655.35 s) is followed by 1x1 frames repeating a pixel.
// - The shortest delay is `min_delay` hundredths. Browsers and ffmpeg show a delay under 2 as
//   10, so at the default of 2 a frame that would start less than 2 hundredths after the one
//   before takes that one's place (its changes shown from that one's start): a 70 Hz clock
//   comes out at 50 frames a second, in time. At 1 every frame is kept, 1 and 2 hundredths
//   in turn, which only some viewers play at speed.
// - Each added frame stores only the rectangle that changed, drawn over the one before
//   (disposal: leave in place). The first frame is the whole image.
// - Colours: the first frame's colours are the global palette; a later frame whose rectangle
//   brings a colour the global palette lacks (the highlight's pulse does, a step a frame)
//   carries a local palette of its own colours. A rectangle of more than 256 colours keeps its
//   256 most frequent and shows each other pixel in the nearest of them.
// - The animation loops forever (the NETSCAPE2.0 extension). The same frames give the same
//   bytes.
//
// The writer does not close the stream.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace image {

// The length of one frame as a fraction of a second (for the VGA: 404100 / 28322000).
struct GifPeriod {
  std::int64_t numerator;
  std::int64_t denominator;
};

// A rectangle of the image; w == 0 is none.
struct GifArea {
  int x = 0, y = 0, w = 0, h = 0;
};

// Hundredths of a second from frame 0 to frame `frames`, rounded to the nearest.
std::int64_t frames_to_centiseconds(std::uint64_t frames, GifPeriod period);

class GifWriter {
 public:
  GifWriter(std::FILE* file, int width, int height, GifPeriod period, int min_delay = 2);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Adds frame `frame` (greater than the one added before): the whole image as it now is
  // (0xFFRRGGBB, width x height, top row first), and the area that changed since the frame
  // added before (ignored for the first). Returns false on a write error, then error() says
  // why.
  bool add_frame(std::uint64_t frame, std::span<const std::uint32_t> pixels, GifArea changed);

  // Ends the recording at the start of frame `end` (after the last frame added): writes the
  // last frame and the trailer. Returns false on a write error.
  bool finish(std::uint64_t end);

  const std::string& error() const;
  bool started() const;  // a frame was added

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace image
