// The host loop in a real window on an Xvfb server of the test's own, with a fake display and
// frame path: what reaches the program when the X connection goes away.
#include "host/window/host_loop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/window/key_map.h"
#include "tests/support/path_lookup.h"
#include "tests/support/xvfb.h"

namespace {

using namespace host::window;
using host::Wakeup;
using namespace std::chrono_literals;

class NullDisplay final : public FrameDisplay {
 public:
  void show(const render::Image&, Rect) override {}
  bool needs_redraw() const override { return false; }
  void invalidate() override {}
};

class CountingPath final : public FramePath {
 public:
  void frame(const pc::Frame&, bool) override { ++frames; }
  void redraw() override {}
  void stop() override { stopped = true; }
  int frames = 0;
  bool stopped = false;
};

std::vector<std::uint8_t> bytes_of(const ScanBytes& b) {
  const auto v = b.view();
  return {v.begin(), v.end()};
}

// A key held when the drawing finds the connection gone (the loss is seen in present()): the
// program is told it was let go, before the shut-down's Esc, at the next wait.
TEST(HostLoop, AKeyHeldWhenPresentFindsTheDisplayGoneIsReleasedAtTheNextWait) {
  if (!testing_support::have_tool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::Xvfb server("640x480x24", 15s);
  ASSERT_FALSE(server.display().empty()) << server.error();
  setenv("DISPLAY", server.display().c_str(), 1);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  std::string error;
  const auto window = Window::create(error);
  ASSERT_TRUE(window) << error;
  const Wakeup wakeup;
  const auto x11 = X11Connection::of(window->get(), wakeup);
  ASSERT_TRUE(x11);

  NullDisplay display;
  CountingPath path;
  WindowOutput output(display, path, wakeup);
  TraceLog trace;
  HostLoop loop(HostParts{*window, output, trace, wakeup, x11.get()}, std::nullopt);
  pc::VgaState vga{};
  loop.present(pc::Frame{0, &vga});

  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  press.key.type = SDL_KEYDOWN;
  press.key.state = SDL_PRESSED;
  press.key.windowID = SDL_GetWindowID(window->get());
  press.key.keysym.scancode = SDL_SCANCODE_A;
  ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
  std::vector<std::uint8_t> bytes;
  loop.wait(output.now(), bytes);
  ASSERT_EQ(bytes, bytes_of(set1_bytes(SDL_SCANCODE_A, true)));

  // The server goes; the drawing notices (Xlib's I/O error handler records it as this does).
  ASSERT_TRUE(server.kill());
  x11->mark_lost();
  loop.present(pc::Frame{1, &vga});
  EXPECT_TRUE(loop.display_lost());
  EXPECT_TRUE(path.stopped);
  EXPECT_EQ(path.frames, 1);  // the frame still goes down the path, which stopped drawing

  bytes.clear();
  loop.wait(output.now() + 1s, bytes);
  const std::vector<std::uint8_t> release = bytes_of(set1_bytes(SDL_SCANCODE_A, false));
  ASSERT_GE(bytes.size(), release.size() + 1);
  EXPECT_TRUE(std::equal(release.begin(), release.end(), bytes.begin())) << "the release comes first";
  EXPECT_EQ(bytes[release.size()], 0x01) << "then the shut-down's first Esc";
  // Handed over once: the next wait has only the shut-down's own bytes.
  bytes.clear();
  loop.wait(output.now() + 1s, bytes);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), release[0]), 0);
}

}  // namespace
