// Costs of capturing: the host thread's hand-over of a frame to the live recorder, the live
// recorder's whole cost for ten seconds of the menu's pulse (both threads, CPU time), the APNG
// encoding of a frame that changes whole, and a screenshot; in the 4:3 form (argument 0,
// 1440x1080) and the raw one (1, 720x400).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "capture/live_recorder.h"
#include "capture/screenshot.h"
#include "content/picture_spans.h"
#include "image/apng_writer.h"
#include "pc/time.h"
#include "render/four_three.h"
#include "render/render.h"

namespace {

// The menu with the highlight on Editorial, colour 5 at pulse level `level`.
pc::VgaState menu_at(int level) {
  pc::VgaState vga;
  vga.reset_mode3();
  vga.crtc[pc::CRTC_CURSOR_START] |= 0x20;
  const auto menu = content::named_pictures()[0].cells;
  std::copy(menu.begin(), menu.end(), vga.text.begin());
  for (int c = 2; c < 13; ++c)
    vga.text[12 * 80 + c] = static_cast<std::uint16_t>(0x5000 | (vga.text[12 * 80 + c] & 0xFF));
  vga.dac[5] = {static_cast<std::uint8_t>(level), 0, 0};
  return vga;
}

int pulse(std::uint64_t f) { return static_cast<int>(f % 126 < 63 ? f % 126 : 126 - f % 126); }

std::string scratch() {
  const auto dir =
      std::filesystem::temp_directory_path() / ("velq-capture-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

capture::CaptureForm form_of(const benchmark::State& state) {
  return state.range(0) == 0 ? capture::CaptureForm::FourThree : capture::CaptureForm::Raw;
}

void BM_OfferFrame(benchmark::State& state) {
  const std::string dir = scratch();
  capture::LiveRecorder recorder;
  std::string message;
  recorder.start(dir, std::chrono::system_clock::now(), capture::CaptureForm::FourThree, message);
  const pc::VgaState vga = menu_at(20);
  std::uint64_t f = 0;
  for (auto _ : state) recorder.offer(pc::Frame{++f, &vga});
  const auto r = recorder.stop();
  state.counters["skipped"] = static_cast<double>(r.skipped);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OfferFrame);

// Ten seconds of the menu (701 frames, colour 5 changing every frame), offered at 4x the
// display's pace; CPU time of the whole process, both threads.
void BM_LiveRecordMenu10s(benchmark::State& state) {
  const std::string dir = scratch();
  std::vector<pc::VgaState> frames;
  for (std::uint64_t f = 0; f < 701; ++f) frames.push_back(menu_at(pulse(f)));
  std::uint64_t bytes = 0, skipped = 0;
  for (auto _ : state) {
    capture::LiveRecorder recorder;
    std::string message;
    recorder.start(dir, std::chrono::system_clock::now(), form_of(state), message);
    for (std::uint64_t f = 0; f < frames.size(); ++f) {
      recorder.offer(pc::Frame{f, &frames[f]});
      std::this_thread::sleep_for(std::chrono::microseconds(3500));
    }
    const auto r = recorder.stop();
    bytes = std::filesystem::file_size(r.path);
    skipped = r.skipped;
    std::filesystem::remove(r.path);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["skipped"] = static_cast<double>(skipped);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LiveRecordMenu10s)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A frame of a half-row scroll: every pixel changes. Level 1 as the live recorder, 6 as the
// simulator; the second argument 1 stretches each frame to 1440x1080 first, as the live
// recorder's usual form does.
void BM_EncodeScrolledFrame(benchmark::State& state) {
  const bool stretch = state.range(1) == 1;
  render::FourThree stretched;
  const auto tutorial = content::named_pictures()[2].cells;
  pc::VgaState vga;
  vga.reset_mode3();
  vga.crtc[pc::CRTC_CURSOR_START] |= 0x20;
  std::copy(tutorial.begin(), tutorial.end(), vga.text.begin());
  render::Renderer renderer;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  image::ApngWriter writer(file.get(), stretch ? render::FOUR_THREE_WIDTH : render::WIDTH,
                           stretch ? render::FOUR_THREE_HEIGHT : render::HEIGHT,
                           {pc::FRAME_TICKS, pc::DOT_CLOCK_HZ}, static_cast<int>(state.range(0)));
  std::uint64_t f = 0;
  for (auto _ : state) {
    ++f;
    const auto start = static_cast<std::uint16_t>(f % 100 * 40);  // half a row a frame
    vga.crtc[pc::CRTC_START_HIGH] = static_cast<std::uint8_t>(start / 80 >> 8);
    vga.crtc[pc::CRTC_START_LOW] = static_cast<std::uint8_t>(start / 80);
    vga.crtc[pc::CRTC_PRESET_ROW_SCAN] = static_cast<std::uint8_t>(f % 2 * 8);
    renderer.render(pc::Frame{f, &vga});
    if (stretch)
      writer.add_frame(f, stretched.view(), stretched.update(renderer.image(), renderer.changed_area()));
    else
      writer.add_frame(f, render::view(renderer.image()), renderer.changed_area());
  }
  writer.finish(f + 1);
  state.counters["bytes/frame"] = static_cast<double>(std::ftell(file.get())) / static_cast<double>(f);
}
BENCHMARK(BM_EncodeScrolledFrame)
    ->Args({1, 0})
    ->Args({6, 0})
    ->Args({1, 1})
    ->Args({6, 1})
    ->Unit(benchmark::kMillisecond);

void BM_Screenshot(benchmark::State& state) {
  const std::string dir = scratch();
  const pc::VgaState vga = menu_at(40);
  render::Renderer renderer;
  renderer.render(pc::Frame{1, &vga});
  for (auto _ : state) {
    const auto r =
        capture::save_screenshot(renderer.image(), dir, std::chrono::system_clock::now(), form_of(state));
    std::filesystem::remove(r.path);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Screenshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
