// Costs of the rasteriser: a frame where every cell changed, a frame that moves the whole
// picture, a frame where only DAC entry 5 changed, a frame where nothing changed, and PNG output (whole, and
// the encoding alone).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "image/png.h"
#include "pc/vga_state.h"
#include "render/render.h"

namespace {

// A menu-like screen: text in a few colours, none of them colour 5, and a highlight bar of
// 20 cells in attribute 0x50.
pc::VgaState menu_like() {
  pc::VgaState vga;
  vga.reset_mode3();
  vga.crtc[pc::CRTC_CURSOR_START] = 0x20;
  constexpr std::uint8_t attrs[] = {0x07, 0x0F, 0x1E, 0x02, 0x0A, 0x4F, 0x0B};
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < pc::SCREEN_CELLS; ++i) {
    seed = seed * 1103515245 + 12345;
    const unsigned code = (seed >> 16) & 0xFF;
    vga.text[i] = static_cast<std::uint16_t>(attrs[(seed >> 8) % 7] << 8 | code);
  }
  for (int i = 0; i < 20; ++i) vga.text[10 * 80 + 30 + i] = static_cast<std::uint16_t>(0x5000 | 'A');
  return vga;
}

void BM_EveryCellChanged(benchmark::State& state) {
  pc::VgaState vga = menu_like();
  render::Renderer renderer;
  std::uint64_t n = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < pc::SCREEN_CELLS; ++i) vga.text[i] ^= 0x0800;  // foreground brightness
    benchmark::DoNotOptimize(renderer.render({++n, &vga}));
  }
}
BENCHMARK(BM_EveryCellChanged);

void BM_FineScrollStep(benchmark::State& state) {
  pc::VgaState vga = menu_like();
  render::Renderer renderer;
  std::uint64_t n = 0;
  for (auto _ : state) {
    vga.crtc[pc::CRTC_PRESET_ROW_SCAN] = n % 2 ? 8 : 0;  // the scrolled picture's half-row steps
    benchmark::DoNotOptimize(renderer.render({++n, &vga}));
  }
}
BENCHMARK(BM_FineScrollStep);

void BM_ColourFiveOnly(benchmark::State& state) {
  pc::VgaState vga = menu_like();
  render::Renderer renderer;
  std::uint64_t n = 0;
  renderer.render({n, &vga});
  for (auto _ : state) {
    vga.dac[5][0] = static_cast<std::uint8_t>(n % 64);  // the pulse of the highlight bar
    benchmark::DoNotOptimize(renderer.render({++n % 16, &vga}));
  }
}
BENCHMARK(BM_ColourFiveOnly);

void BM_Unchanged(benchmark::State& state) {
  pc::VgaState vga = menu_like();
  render::Renderer renderer;
  renderer.render({1, &vga});
  for (auto _ : state) benchmark::DoNotOptimize(renderer.render({1, &vga}));
}
BENCHMARK(BM_Unchanged);

// A PNG file replaced again and again, in /tmp or in VELQ_BENCH_DIR. On ext4 the rename over
// the file just written starts its writeback (auto_da_alloc) and freeing the replaced file waits
// for the one before: a tmpfs such as /dev/shm shows the writer without the disk.
void BM_WritePng(benchmark::State& state) {
  pc::VgaState vga = menu_like();
  render::Renderer renderer;
  renderer.render({1, &vga});
  const char* dir = std::getenv("VELQ_BENCH_DIR");
  const std::string path =
      std::string(dir ? dir : "/tmp") + "/velq_render_bench_" + std::to_string(::getpid()) + ".png";
  std::string error;
  for (auto _ : state)
    if (!image::write_png(path, renderer.image(), error)) state.SkipWithError(error.c_str());
  std::remove(path.c_str());
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

// The same PNG into a stream that is already open: the encoding alone, without the staged file.
void BM_EncodePng(benchmark::State& state) {
  pc::VgaState vga = menu_like();
  render::Renderer renderer;
  renderer.render({1, &vga});
  std::FILE* file = std::tmpfile();
  std::string reason;
  for (auto _ : state) {
    std::rewind(file);
    if (!image::encode_png(file, render::view(renderer.image()), reason)) state.SkipWithError(reason.c_str());
  }
  std::fclose(file);
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

}  // namespace
