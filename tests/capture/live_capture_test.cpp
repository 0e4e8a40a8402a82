// Screenshots and live recordings as the window and the terminal will use them: files in the
// folder under their names, read back to what was shown, and every way they can fail.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <thread>

#include "capture/capture_name.h"
#include "capture/live_recorder.h"
#include "capture/screenshot.h"
#include "render/four_three.h"
#include "render/render.h"
#include "tests/image/apng_decode.h"
#include "tests/support/files.h"
#include "tests/support/forked_child.h"
#include "tests/support/path_lookup.h"
#include "tests/support/png_file.h"
#include "tests/support/run.h"
#include "tests/support/sim_run.h"

namespace fs = std::filesystem;
using testing_support::ChildLimits;
using testing_support::file_names;
using testing_support::in_child;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;

namespace {

// 22:00:07 on the evening of the show, in local time.
std::chrono::system_clock::time_point show_time() {
  // Zero-initialising leaves tm_min at 0. Years count from 1900 and months from 0, so 97 and 2
  // give March 1997.
  std::tm t{};
  t.tm_year = 97;
  t.tm_mon = 2;
  t.tm_mday = 29;
  t.tm_hour = 22;
  t.tm_sec = 7;
  // A negative tm_isdst lets mktime work out daylight saving for the local zone, so 22 stays the
  // local hour that the file names below are checked against.
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// The display at frame f of a made-up session: colour 5 pulses, a counter ticks in the top
// row, and from frame `scroll_from` on the picture moves a row a frame (every cell changes).
pc::VgaState state_at(std::uint64_t f, std::uint64_t scroll_from = ~0ull) {
  pc::VgaState vga;
  vga.reset_mode3();
  // The characters run from 0x20 to 0x79 and repeat every 90 cells. A row has 80 cells, so each
  // row begins 560 % 90 = 20 characters further on in the cycle than the one above. Moving the
  // picture by a row therefore puts a different character in the cells of this pattern.
  for (std::size_t i = 0; i < 4000; ++i)
    vga.text[i] = static_cast<std::uint16_t>(0x0700 | (0x20 + (i * 7) % 90));
  // A blank with attribute 0x50 shows nothing but background colour 5. Without this cell the pulse
  // of dac[5] would not be seen, as the other cells written here use colours 0, 7 and 15.
  vga.text[81] = 0x5000 | ' ';
  vga.dac[5] = {static_cast<std::uint8_t>(f % 64), 0, 0};
  // Division and remainder bind before the addition: frame 123 gives 12 % 10 = 2, the digit '2' in
  // bright white. The digit changes on every tenth frame.
  vga.text[10] = static_cast<std::uint16_t>(0x0F30 + f / 10 % 10);
  if (f >= scroll_from) {
    // The offset counts cells, 80 to a row, and is split over two registers: five frames after
    // scroll_from it is 400 = 0x190, written as 0x01 and 0x90. At scroll_from itself it is 0, so
    // the first movement shows one frame later, and after 100 rows it starts again from 0.
    const auto start = static_cast<std::uint16_t>((f - scroll_from) % 100 * 80);
    vga.crtc[pc::CRTC_START_HIGH] = static_cast<std::uint8_t>(start >> 8);
    vga.crtc[pc::CRTC_START_LOW] = static_cast<std::uint8_t>(start);
  }
  return vga;
}

// What the display shows at frame f when the VGA holds what it did at min(f, still_from):
// the cursor goes on blinking by the frame number.
std::vector<std::uint32_t> shown_at(std::uint64_t f, std::uint64_t scroll_from = ~0ull,
                                    std::uint64_t still_from = ~0ull) {
  const pc::VgaState vga = state_at(std::min(f, still_from), scroll_from);
  // A new renderer for each call keeps earlier frames out of the result, so expected pictures can
  // be made in any order. The pixels are copied out because r ends with this function.
  render::Renderer r;
  r.render(pc::Frame{f, &vga});
  return {r.image().begin(), r.image().end()};
}

// What the display shows at frame f, stretched to 1440x1080.
std::vector<std::uint32_t> stretched(const std::vector<std::uint32_t>& shown) {
  render::Image image;
  std::copy(shown.begin(), shown.end(), image.begin());
  return render::four_three(image);
}

// Checks a recording of frames [first, end): each frame shows what the display showed when it
// began (stretched to 4:3 in that form), and the delays add up to the frame clock.
void check_recording(const std::string& path, std::uint64_t first, std::uint64_t end,
                     std::uint64_t scroll_from, std::uint64_t still_from = ~0ull,
                     capture::CaptureForm form = capture::CaptureForm::Raw) {
  // The file does not say which display frame a picture came from. That is worked out below from
  // the delays alone, so the same check holds whether or not the recorder merged or skipped
  // frames.
  const auto d = capture_test::decode_apng(read_file(path));
  ASSERT_EQ(d.error, "");
  const bool raw = form == capture::CaptureForm::Raw;
  EXPECT_EQ(d.width, raw ? 720 : 1440);
  EXPECT_EQ(d.height, raw ? 400 : 1080);
  // The two numbers are pixels per unit across and down. 720 / 27 to 400 / 20 is 26.67 to 20,
  // which is 4:3, while 1440x1080 has that shape with square pixels.
  EXPECT_EQ(d.phys, raw ? "27:20 0" : "1:1 0");
  double elapsed = 0;
  // About 14.27 ms for one display frame, or roughly 70 frames a second.
  const double frame_ms = 404100.0 / 28322.0;
  for (std::size_t k = 0; k < d.frames.size(); ++k) {
    // Rounds the time so far to the nearest display frame: with first = 100 and 142.7 ms elapsed,
    // 142.7 / 14.268 is about 10, so the picture must be that of frame 110. The check after it
    // allows half a millisecond in total, so rounding errors in the delays may not pile up.
    const auto start = first + static_cast<std::uint64_t>(std::llround(elapsed / frame_ms));
    EXPECT_NEAR(elapsed, (start - first) * frame_ms, 0.5);
    const auto shown = shown_at(start, scroll_from, still_from);
    // A wrong picture ends only this function, not the calling test, which still goes on to remove
    // its folder.
    ASSERT_EQ(d.frames[k].canvas, raw ? shown : stretched(shown)) << "frame " << k << " from " << start;
    elapsed += 1000.0 * d.frames[k].delay_num / d.frames[k].delay_den;
  }
  // The last delay has to reach up to end, so a still at the close of a recording keeps its full
  // length. A file without frames fails here too, since elapsed would still be 0.
  EXPECT_NEAR(elapsed, (end - first) * frame_ms, 0.5);
}

}  // namespace

// Both saves use the same second, so the second one has to find the name taken and add a number
// instead of overwriting the first.
TEST(Screenshot, SavedAsPngUnderAFreeName) {
  const std::string dir = temp_dir();
  const auto image = shown_at(3);
  render::Image frame;
  std::copy(image.begin(), image.end(), frame.begin());
  const auto first = capture::save_screenshot(frame, dir, show_time(), capture::CaptureForm::Raw);
  const auto second = capture::save_screenshot(frame, dir, show_time(), capture::CaptureForm::Raw);
  ASSERT_TRUE(first.ok) << first.message;
  ASSERT_TRUE(second.ok) << second.message;
  EXPECT_EQ(first.path, dir + "/velquorinth-19970329-220007.png");
  EXPECT_EQ(second.path, dir + "/velquorinth-19970329-220007-2.png");
  EXPECT_EQ(first.message, "Screenshot saved: " + first.path);
  // The whole folder is compared, so a leftover temporary file would show up as well. The numbered
  // name comes first because '-' sorts before '.'.
  EXPECT_EQ(file_names(dir), (std::vector<std::string>{"velquorinth-19970329-220007-2.png",
                                                       "velquorinth-19970329-220007.png"}));

  const auto read = testing_support::read_png(first.path);
  EXPECT_EQ(read.pixels, image);
  EXPECT_EQ(read.phys, "27:20 0") << "27:20, unit unknown";
  fs::remove_all(dir);
}

TEST(Screenshot, TheUsualFormIsFourThreeByItsPixels) {
  const std::string dir = temp_dir();
  const auto image = shown_at(3);
  render::Image frame;
  std::copy(image.begin(), image.end(), frame.begin());
  const auto r = capture::save_screenshot(frame, dir, show_time(), capture::CaptureForm::FourThree);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.path, dir + "/velquorinth-19970329-220007.png");
  const auto read = testing_support::read_png(r.path);
  EXPECT_EQ(read.width, 1440);
  EXPECT_EQ(read.height, 1080);
  EXPECT_EQ(read.phys, "1:1 0") << "square pixels: nothing for a viewer to stretch";
  EXPECT_EQ(read.pixels, stretched(image));
  fs::remove_all(dir);
}

TEST(Screenshot, VelquorinthCaptureRawKeepsTheDisplaysPixels) {
  EXPECT_EQ(capture::capture_form("raw"), capture::CaptureForm::Raw);
  // Only the exact lower-case word selects Raw. The cast gives the null entry the same type as the
  // strings, without which the list has no single element type.
  for (const char* other : {static_cast<const char*>(nullptr), "", "4:3", "RAW", "raw "})
    EXPECT_EQ(capture::capture_form(other), capture::CaptureForm::FourThree) << (other ? other : "unset");
}

TEST(Screenshot, FailuresAreOneLineAndLeaveNothing) {
  const std::string dir = temp_dir();
  const std::string locked = dir + "/locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // Kept in a folder of its own, so that the listing of dir after each case holds nothing but what
  // save_screenshot left there.
  const std::string message = temp_dir() + "/message";
  struct Case {
    std::string what, folder, cause;
    ChildLimits limits;
  };
  // Each case fails at a different point: opening in a folder that is not there, creating a file
  // where no one has write permission, and writing past a size limit that stands in for a full
  // disk.
  const Case cases[] = {
      {"missing folder", dir + "/missing", "No such file or directory", {}},
      {"no permission", locked, "Permission denied", {.as_nobody = true}},
      {"the disk fills up", dir, "File too large", {.max_file_bytes = 2000}},
  };
  render::Image frame;
  const auto image = shown_at(3);
  std::copy(image.begin(), image.end(), frame.begin());
  for (const Case& c : cases) {
    // Emptying the file first keeps one case's message from passing for the next one's. It must
    // already exist and be writable by others, because the child that runs as nobody has to open
    // it.
    write_file(message, "");
    fs::permissions(message, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                                 fs::perms::others_write);
    // What the child changes in memory does not come back to this process, so the outcome returns
    // as the exit status and the text through the message file.
    const int status = in_child(c.limits, [&] {
      const auto r = capture::save_screenshot(frame, c.folder, show_time(), capture::CaptureForm::Raw);
      std::FILE* f = std::fopen(message.c_str(), "w");
      if (f != nullptr) {
        std::fputs(r.message.c_str(), f);
        std::fclose(f);
      }
      return r.ok ? 0 : 1;
    });
    EXPECT_EQ(status, 1) << c.what;
    const std::string said = read_file(message);
    EXPECT_EQ(said, "Screenshot failed: cannot write '" + c.folder +
                        "/velquorinth-19970329-220007.png': " + c.cause)
        << c.what;
    EXPECT_EQ(file_names(dir), std::vector<std::string>{"locked"}) << c.what;
    EXPECT_TRUE(fs::is_empty(locked)) << c.what;
  }
  // Write permission on the folder is needed to delete anything inside it, so it is given back
  // before the clean-up.
  fs::permissions(locked, fs::perms::owner_all);
  fs::remove_all(dir);
  fs::remove_all(fs::path(message).parent_path());
}

TEST(LiveRecorder, RecordsWhatWasShownAtTheFrameClock) {
  const std::string dir = temp_dir();
  capture::LiveRecorder recorder;
  std::string message;
  ASSERT_TRUE(recorder.start(dir, show_time(), capture::CaptureForm::Raw, message)) << message;
  EXPECT_TRUE(recorder.recording());
  EXPECT_FALSE(recorder.start(dir, show_time(), capture::CaptureForm::Raw, message)) << "one at a time";
  // Two seconds of frames at about the display's pace, then a still.
  for (std::uint64_t f = 100; f < 240; ++f) {
    // From frame 200 on the VGA contents stay the same while the frame number runs on, so only the
    // cursor's blinking can still change the picture. The state lives for one pass of the loop, so
    // the recorder may not rely on the pointer after offer returns.
    const pc::VgaState vga = state_at(std::min<std::uint64_t>(f, 200));
    recorder.offer(pc::Frame{f, &vga});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(file_names(dir).size(), 1u) << "only the hidden staged file until stop";
  const auto r = recorder.stop();
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(recorder.recording());
  EXPECT_EQ(r.path, dir + "/velquorinth-19970329-220007.apng");
  // Counts the frames offered, 100 to 239, and not the pictures in the file: it has to hold even
  // if some were skipped.
  EXPECT_EQ(r.frames, 140u);
  // Finding the text at position 0 makes this a check of the beginning only. The length follows
  // the frame numbers, not the time the loop took: 140 frames of 14.27 ms are 1997.5 ms, shown as
  // 2.0 s.
  EXPECT_EQ(r.message.rfind("Recording saved: " + r.path + " (2.0 s", 0), 0u) << r.message;
  EXPECT_EQ(file_names(dir), std::vector<std::string>{"velquorinth-19970329-220007.apng"});
  // A skipped frame may take a change with it, so the number of pictures can be foretold only when
  // none was skipped.
  if (r.skipped == 0) {
    // Nothing was skipped: the frames are exactly those that changed.
    const auto d = capture_test::decode_apng(read_file(r.path));
    // Starts at 1 for frame 100, which is stored with nothing before it to differ from.
    std::size_t changes = 1;
    for (std::uint64_t f = 101; f < 240; ++f)
      changes += shown_at(f, ~0ull, 200) != shown_at(f - 1, ~0ull, 200);
    EXPECT_EQ(d.frames.size(), changes);
  }
  check_recording(r.path, 100, 240, ~0ull, 200);
  fs::remove_all(dir);
}

TEST(LiveRecorder, TheUsualFormRecordsFourThreePixels) {
  const std::string dir = temp_dir();
  capture::LiveRecorder recorder;
  std::string message;
  ASSERT_TRUE(recorder.start(dir, show_time(), capture::CaptureForm::FourThree, message)) << message;
  // A pulse, a counter and a few scrolled frames: changed areas of every size.
  for (std::uint64_t f = 0; f < 40; ++f) {
    // Scrolling starts at frame 30 with offset 0, so frames 31 to 39 are the ones that move the
    // whole picture. Before that only small areas change.
    const pc::VgaState vga = state_at(f, 30);
    recorder.offer(pc::Frame{f, &vga});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const auto r = recorder.stop();
  ASSERT_TRUE(r.ok) << r.message;
  check_recording(r.path, 0, 40, 30, ~0ull, capture::CaptureForm::FourThree);
  fs::remove_all(dir);
}

TEST(LiveRecorder, VelquorinthRecordGifWritesAGifOfTheSameTime) {
  EXPECT_EQ(capture::recording_file("gif"), capture::RecordingFile::Gif);
  EXPECT_EQ(capture::recording_file(nullptr), capture::RecordingFile::Apng);
  EXPECT_EQ(capture::recording_file("apng"), capture::RecordingFile::Apng);
  // The checks above need no tool, so they run even where the rest is skipped.
  if (!testing_support::have_tool("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string dir = temp_dir();
  capture::LiveRecorder recorder;
  std::string message;
  ASSERT_TRUE(
      recorder.start(dir, show_time(), capture::CaptureForm::FourThree, message, capture::RecordingFile::Gif))
      << message;
  for (std::uint64_t f = 0; f < 140; ++f) {
    const pc::VgaState vga = state_at(f, 100);
    recorder.offer(pc::Frame{f, &vga});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto r = recorder.stop();
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.path, dir + "/velquorinth-19970329-220007.gif");
  // ffprobe's reading: the size, and the delays adding up to the 140 frames, to the hundredth.
  const std::string probe = testing_support::command_output(
      "ffprobe -v error -select_streams v -show_entries stream=width,height:frame=pkt_duration -of csv=p=0 "
      "'" +
      r.path + "'");
  int total = 0, frames = 0;
  std::string size;
  std::istringstream lines(probe);
  for (std::string line; std::getline(lines, line);) {
    // The line with the size has a comma and the frame lines hold a single number, which tells
    // them apart. Empty lines are passed over because stoi throws on them.
    if (line.find(',') != std::string::npos) {
      size = line;
    } else if (!line.empty()) {
      total += std::stoi(line);
      ++frames;
    }
  }
  EXPECT_EQ(size, "1440,1080");
  EXPECT_GE(frames, 2) << "however many the encoder kept up with (frames behind are skipped)";
  // 140 frames come to about 199.75 hundredths of a second. One frame is 1.43 hundredths and a GIF
  // delay is a whole number of them, so the rounding has to be evened out over the recording to
  // stay within 1.
  EXPECT_NEAR(total, 140 * 404100.0 / 283220.0, 1.0) << "hundredths";
  fs::remove_all(dir);
}

TEST(LiveRecorder, AnEncoderBehindSkipsFramesButNeverTheTiming) {
  const std::string dir = temp_dir();
  capture::LiveRecorder recorder;
  std::string message;
  ASSERT_TRUE(recorder.start(dir, show_time(), capture::CaptureForm::Raw, message)) << message;
  // Frames far faster than the display and each one changing every cell: the queue fills.
  for (std::uint64_t f = 0; f < 3000; ++f) {
    const pc::VgaState vga = state_at(f, 0);
    recorder.offer(pc::Frame{f, &vga});
  }
  const auto r = recorder.stop();
  ASSERT_TRUE(r.ok) << r.message;
  // Makes sure the queue really overflowed, as the timing check below would otherwise prove
  // nothing about skipping.
  EXPECT_GT(r.skipped, 0u);
  EXPECT_NE(r.message.find(std::to_string(r.skipped) + " frames skipped"), std::string::npos) << r.message;
  // The pictures that were kept must still stand at their own frame times, and the delays must
  // still add up to all 3000 frames, about 42.8 s.
  check_recording(r.path, 0, 3000, 0);
  fs::remove_all(dir);
}

TEST(LiveRecorder, FailuresLeaveNothingAndSayWhy) {
  const std::string dir = temp_dir();
  {
    capture::LiveRecorder recorder;
    std::string message;
    EXPECT_FALSE(recorder.start(dir + "/missing", show_time(), capture::CaptureForm::Raw, message));
    EXPECT_EQ(message, "Recording failed: cannot write '" + dir +
                           "/missing/velquorinth-19970329-220007.apng': No such file or directory");
    EXPECT_FALSE(recorder.recording());
  }
  {
    capture::LiveRecorder recorder;
    std::string message;
    ASSERT_TRUE(recorder.start(dir, show_time(), capture::CaptureForm::Raw, message));
    // Stopping with no frame offered counts as a failure, and the folder must be empty again
    // afterwards.
    const auto r = recorder.stop();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Recording stopped before a frame was shown: nothing saved");
  }
  EXPECT_TRUE(fs::is_empty(dir));
  // The disk fills up while recording: the recorder stops, removes its file and says so while
  // the program runs on.
  const std::string message = temp_dir() + "/message";
  const int status = in_child({.max_file_bytes = 20000}, [&] {
    capture::LiveRecorder recorder;
    std::string said;
    if (!recorder.start(dir, show_time(), capture::CaptureForm::Raw, said)) return 2;
    // The upper bound ends the child even if no failure is ever reported. The short sleep gives
    // the recorder time to write between frames.
    for (std::uint64_t f = 0; f < 100000 && !recorder.failure(); ++f) {
      const pc::VgaState vga = state_at(f, 0);
      recorder.offer(pc::Frame{f, &vga});
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Taken before stop, so the two reports can be compared: the one seen while recording and the
    // one stop returns must be the same text.
    const auto failure = recorder.failure();
    // Gone as soon as the failure is known, before the recording is stopped.
    const bool kept = !fs::is_empty(dir);
    const auto r = recorder.stop();
    std::FILE* f = std::fopen(message.c_str(), "w");
    std::fprintf(f, "%s\n%s\n%s", failure.value_or("none").c_str(),
                 kept ? "temporary file kept" : "temporary file gone", r.message.c_str());
    std::fclose(f);
    return r.ok ? 0 : 1;
  });
  // 1 means that stop reported the failure; 2 would mean that the recording never started.
  EXPECT_EQ(status, 1);
  const std::string expected = "Recording failed: cannot write '" + dir +
                               "/velquorinth-19970329-220007.apng': File too large (stopped, nothing kept)";
  EXPECT_EQ(read_file(message), expected + "\ntemporary file gone\n" + expected);
  EXPECT_TRUE(fs::is_empty(dir)) << "no half recording left";
  fs::remove_all(dir);
  fs::remove_all(fs::path(message).parent_path());
}

TEST(LiveRecorder, ARecorderDestroyedWhileRecordingKeepsTheFile) {
  const std::string dir = temp_dir();
  {
    // The inner block ends the recorder's life without a call to stop, so the file checked below
    // has to be finished and given its name by the destructor.
    capture::LiveRecorder recorder;
    std::string message;
    ASSERT_TRUE(recorder.start(dir, show_time(), capture::CaptureForm::Raw, message));
    for (std::uint64_t f = 0; f < 20; ++f) {
      const pc::VgaState vga = state_at(f);
      recorder.offer(pc::Frame{f, &vga});
    }
  }
  EXPECT_EQ(file_names(dir), std::vector<std::string>{"velquorinth-19970329-220007.apng"});
  check_recording(dir + "/velquorinth-19970329-220007.apng", 0, 20, ~0ull);
  fs::remove_all(dir);
}
