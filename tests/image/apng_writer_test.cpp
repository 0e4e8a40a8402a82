// The APNG writer, read back by the tests' own decoder: timing against the frame clock, frames
// that only hold the area that changed, long stills, recordings of more than 256 colours,
// and failures.
#include "image/apng_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/image/apng_decode.h"
#include "tests/support/sim_run.h"

using capture_test::decode_apng;
using testing_support::read_file;
using testing_support::temp_dir;

namespace {

// 404100 / 28322000 s is about 14.268 ms a frame, some 70 frames a second.
constexpr image::FramePeriod VGA{404100, 28322000};
constexpr int W = 16, H = 8;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

double exact_ms(std::uint64_t frames) { return frames * 404100.0 / 28322000.0 * 1000.0; }

// A recording of a small canvas: frame `frames[i]` paints pixel i % (W*H) in colour `colour(i)`.
struct Recording {
  std::vector<std::vector<std::uint32_t>> images;  // the canvas after each added frame
  std::string bytes;
  bool palette = false;
};

// Writes one frame per entry, each painting a single pixel, and keeps a copy of the canvas to
// compare with the decoded frame. Pixels are taken in turn and start over after 128. end is the
// frame number at which the last image stops showing.
Recording record(const std::vector<std::uint64_t>& frames, std::uint64_t end,
                 std::uint32_t (*colour)(std::size_t)) {
  const std::string path = temp_dir() + "/r.apng";
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w+b"));
  image::ApngWriter writer(file.get(), W, H, VGA, 6);
  Recording r;
  std::vector<std::uint32_t> canvas(W * H, 0xFF000000u);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const int p = static_cast<int>(i % (W * H));
    canvas[p] = 0xFF000000u | colour(i);
    EXPECT_TRUE(writer.add_frame(frames[i], render::ImageView{canvas, W, H}, {p % W, p / W, 1, 1}))
        << writer.error();
    r.images.push_back(canvas);
  }
  EXPECT_TRUE(writer.finish(end)) << writer.error();
  r.palette = writer.palette_coded();
  // Closing flushes what stdio still holds; the file must be complete before it is read back.
  file.reset();
  r.bytes = read_file(path);
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  return r;
}

// Five colours, one of them the black of the background, so some frames change nothing and must
// still be recorded.
std::uint32_t few_colours(std::size_t i) { return static_cast<std::uint32_t>(i % 5) * 0x332211u; }
// The odd factor gives each i its own colour, even where the product passes 24 bits and the alpha
// OR hides the excess.
std::uint32_t new_colour_each(std::size_t i) { return static_cast<std::uint32_t>(i) * 0x010305u + 7; }

}  // namespace

TEST(ApngWriter, DelaysFollowTheFrameClockWithinHalfAMillisecond) {
  // Frame after frame, gaps of a few frames, ten seconds, and a still of 150 s that no one
  // delay can say (the last delay field holds 65.535 s).
  std::vector<std::uint64_t> frames;
  for (std::uint64_t f = 3; f < 300; ++f) frames.push_back(f);
  // A gap of 701 frames is about ten seconds. One of 10513 is about 150000 ms, which takes 65535 +
  // 65535 + 18930: the frame itself and two holds.
  for (const std::uint64_t gap : {2, 3, 7, 70, 701, 10513, 1, 1}) frames.push_back(frames.back() + gap);
  const std::uint64_t end = frames.back() + 3;
  const Recording r = record(frames, end, few_colours);
  const auto d = decode_apng(r.bytes);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.colour_type, 3) << "palette-coded";
  EXPECT_TRUE(r.palette);
  EXPECT_EQ(d.phys, "27:20 0");

  std::int64_t elapsed_ms = 0;
  std::size_t added = 0;
  int holds = 0;
  for (std::size_t k = 0; k < d.frames.size(); ++k) {
    const auto& f = d.frames[k];
    ASSERT_EQ(f.delay_den, 1000);
    // The full delay before it tells a hold from a real frame that happened to leave pixel 0 as it
    // was.
    if (k > 0 && f.w == 1 && f.h == 1 && f.x == 0 && f.y == 0 && f.canvas == d.frames[k - 1].canvas &&
        d.frames[k - 1].delay_num == 0xFFFF) {
      ++holds;  // a still longer than one delay goes on in a 1x1 frame of the same pixel
    } else {
      ASSERT_LT(added, frames.size());
      EXPECT_EQ(f.canvas, r.images[added]) << "frame " << k;
      // The bound applies to the sum of the delays so far, so rounding must not pile up: two gaps
      // of 14.268 ms written as 14 each would already be 0.54 ms off.
      EXPECT_NEAR(static_cast<double>(elapsed_ms), exact_ms(frames[added] - frames[0]), 0.5) << "frame " << k;
      if (k > 0) {
        EXPECT_EQ(f.w * f.h, 1) << "only the changed pixel";
      }
      ++added;
    }
    elapsed_ms += f.delay_num;
  }
  EXPECT_EQ(added, frames.size());
  EXPECT_EQ(holds, 2) << "150 s is three delays";
  EXPECT_NEAR(static_cast<double>(elapsed_ms), exact_ms(end - frames[0]), 0.5);
}

// The canvas has only 128 pixels, so the limit concerns colours over the whole recording. With
// black and a new colour a frame, the 257th comes at index 255, and the frames before it must
// still decode to the same pixels.
TEST(ApngWriter, MoreThan256ColoursTurnTheRecordingIntoRgb) {
  std::vector<std::uint64_t> frames;
  for (std::uint64_t f = 0; f < 300; ++f) frames.push_back(10 + 2 * f);
  const Recording many = record(frames, 700, new_colour_each);
  const auto d = decode_apng(many.bytes);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.colour_type, 2);
  EXPECT_FALSE(many.palette);
  ASSERT_EQ(d.frames.size(), frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    ASSERT_EQ(d.frames[k].canvas, many.images[k]) << "frame " << k << ", re-encoded or not";
    const std::uint64_t next = k + 1 < frames.size() ? frames[k + 1] : 700;
    // A delay is the difference of two rounded times, not a rounded gap: two periods end at 28.54
    // ms, four at 57.07, so the first delays are 29 and 28.
    EXPECT_EQ(d.frames[k].delay_num,
              std::llround(exact_ms(next - 10)) - std::llround(exact_ms(frames[k] - 10)))
        << k;
  }
  // Exactly 256 stay palette-coded.
  frames.resize(255);  // the black background and 255 more
  const auto fits = decode_apng(record(frames, 600, new_colour_each).bytes);
  ASSERT_EQ(fits.error, "");
  EXPECT_EQ(fits.colour_type, 3);
}

TEST(ApngWriter, MisuseAndWriteErrorsAreReported) {
  std::vector<std::uint32_t> canvas(W * H, 0xFF000000u);
  const render::ImageView image{canvas, W, H};
  {
    std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    image::ApngWriter writer(file.get(), W, H, VGA);
    EXPECT_FALSE(writer.finish(5));
    EXPECT_EQ(writer.error(), "a recording without frames");
  }
  {
    std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    image::ApngWriter writer(file.get(), W, H, VGA);
    EXPECT_TRUE(writer.add_frame(5, image, {}));
    // The same frame number again is refused: numbers must rise.
    EXPECT_FALSE(writer.add_frame(5, image, {0, 0, 1, 1}));
    EXPECT_EQ(writer.error(), "frames must come in order");
  }
  {
    std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    image::ApngWriter writer(file.get(), W + 1, H, VGA);
    EXPECT_FALSE(writer.add_frame(0, image, {}));
    EXPECT_EQ(writer.error(), "a frame of another size than the recording");
  }
  if (std::filesystem::exists("/dev/full")) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen("/dev/full", "w+b"));
    ASSERT_TRUE(file);
    image::ApngWriter writer(file.get(), W, H, VGA);
    // The result is not checked here, as stdio may buffer the bytes and meet the full device only
    // later; finish must report it either way.
    writer.add_frame(0, image, {});
    EXPECT_FALSE(writer.finish(10));
    EXPECT_EQ(writer.error(), "No space left on device");
  }
}

TEST(ApngWriter, FramesToMillisecondsRoundsToTheNearest) {
  struct Case {
    std::uint64_t frames;
    std::int64_t ms;
  };
  // 7 frames are 99.88 ms and round up to 100. At 2^40 frames, frames * 404100 * 1000 no longer
  // fits in 64 bits.
  for (const Case c : {Case{0, 0}, Case{1, 14}, Case{2, 29}, Case{7, 100}, Case{701, 10002},
                       Case{70087, 1000006}, Case{1ull << 40, 15687898057492ll}}) {
    EXPECT_EQ(image::frames_to_ms(c.frames, VGA), c.ms) << c.frames;
  }
}
