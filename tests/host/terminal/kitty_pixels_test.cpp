// The VGA's own pixels in a real kitty under Xvfb: a screenshot of kitty's window holds the
// simulator's frame of the same key presses, scaled 4:3 onto the pack's 80x25 cells as the
// window scales it, on the menu, in the tutorial after End, and after a resize; after Esc the
// terminal shows the shell and no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal/pixel_mode.h"
#include "render/render.h"
#include "render/scaler.h"
#include "tests/host/terminal/kitty_session.h"
#include "tests/support/files.h"
#include "tests/support/png_file.h"
#include "tests/support/sim_run.h"

namespace {

using namespace std::chrono_literals;
using testing_support::PngFile;

constexpr int COLUMNS = 100, ROWS = 30;  // the kitty window, in cells

// The simulator's frame after `keys`, as a 720x400 image.
render::Image simulator_frame(const std::string& keys, int frame) {
  const std::string dir = testing_support::temp_dir("kitty-pixels");
  testing_support::write_file(dir + "/keys", keys);
  const std::string png = dir + "/frame.png";
  testing_support::run_sim_args({"--keys", dir + "/keys", "--frames", std::to_string(frame + 1), "--png",
                                 std::to_string(frame) + ":" + png});
  render::Image image{};
  try {
    const PngFile p = testing_support::read_png(png);
    EXPECT_EQ(p.width, render::WIDTH);
    EXPECT_EQ(p.height, render::HEIGHT);
    if (p.pixels.size() == image.size()) std::copy(p.pixels.begin(), p.pixels.end(), image.begin());
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  std::filesystem::remove_all(dir);
  return image;
}

struct Compared {
  long differing = 0, total = 0;
};

// The picture in the screenshot where the host must have put it, against the simulator's frame
// scaled to the same size: pixels whose channels differ by more than 2.
Compared compare(const PngFile& shot, const render::Image& frame, int columns, int rows) {
  const int cell_w = shot.width / columns, cell_h = shot.height / rows;
  const host::terminal::PixelArea a = host::terminal::picture_area(cell_w, cell_h);
  const int left = (columns - 80) / 2 * cell_w + a.x, top = (rows - 25) / 2 * cell_h + a.y;
  render::Scaler scaler;
  scaler.set_target({0, 0, a.width, a.height});
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(a.width * a.height));
  scaler.draw(frame, {0, 0, render::WIDTH, render::HEIGHT}, expected, a.width);
  Compared c;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t s = shot.pixels[static_cast<std::size_t>((top + y) * shot.width + left + x)];
      const std::uint32_t e = expected[static_cast<std::size_t>(y * a.width + x)];
      bool same = true;
      for (int shift : {16, 8, 0})
        same = same && std::abs(int((s >> shift) & 0xFF) - int((e >> shift) & 0xFF)) <= 2;
      c.differing += same ? 0 : 1;
      ++c.total;
    }
  return c;
}

// Pixels of a colour (not black, white or grey) in the pack's area: what a picture left behind.
long coloured_pixels(const PngFile& shot, int columns, int rows) {
  const int cell_w = shot.width / columns, cell_h = shot.height / rows;
  const int left = (columns - 80) / 2 * cell_w, top = (rows - 25) / 2 * cell_h;
  long n = 0;
  for (int y = top; y < top + 25 * cell_h; ++y)
    for (int x = left; x < left + 80 * cell_w; ++x) {
      const std::uint32_t p = shot.pixels[static_cast<std::size_t>(y * shot.width + x)];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += std::max({r, g, b}) - std::min({r, g, b}) > 40 ? 1 : 0;
    }
  return n;
}

class KittyPixels : public ::testing::Test {
 protected:
  PngFile shot() {
    const std::string path = dir_ + "/shot.png";
    EXPECT_TRUE(k_.screenshot(path));
    return testing_support::read_png(path);
  }
  // A screenshot once two in a row, 300 ms apart, are the same (the scroll has ended).
  PngFile settled() {
    PngFile last = shot();
    for (int i = 0; i < 30; ++i) {
      std::this_thread::sleep_for(300ms);
      PngFile now = shot();
      if (now.pixels == last.pixels) return now;
      last = std::move(now);
    }
    ADD_FAILURE() << "the screen did not settle";
    return last;
  }

  velq_test::KittySession k_;
  std::string dir_ = testing_support::temp_dir("kitty-pixels");
};

TEST_F(KittyPixels, TheWindowShowsTheSimulatorsFrameAndNothingIsLeftAfterEsc) {
  if (const std::string why = k_.missing(); !why.empty()) GTEST_SKIP() << why;
  k_.start();
  if (testing::Test::HasFatalFailure()) return;

  // The menu: all but the pulsing highlight (a row of 9 cells, under 1 % of the picture).
  // The pulse never lets the menu settle: the screenshot is taken as it stands.
  const render::Image menu = simulator_frame("", 100);
  std::this_thread::sleep_for(500ms);
  Compared c = compare(shot(), menu, COLUMNS, ROWS);
  EXPECT_LT(c.differing * 100, c.total) << c.differing << " of " << c.total << " pixels differ on the menu";

  // The tutorial, scrolled to its end.
  for (int i = 0; i < 3; ++i) k_.key("Down");
  k_.key("Return");
  k_.key("End");
  const render::Image tutorial = simulator_frame(
      "10 press down\n12 release down\n30 press down\n32 release down\n50 press down\n52 release down\n"
      "70 press enter\n72 release enter\n120 press end\n122 release end\n",
      900);
  c = compare(settled(), tutorial, COLUMNS, ROWS);
  EXPECT_LE(c.differing * 1000, c.total) << c.differing << " of " << c.total << " pixels differ after End";

  // A larger window: the pack centred anew, drawn whole at its new place.
  const auto [w, h] = k_.window_size();
  ASSERT_GT(w, 0);
  k_.resize(w / COLUMNS * (COLUMNS + 10), h / ROWS * (ROWS + 4));
  c = compare(settled(), tutorial, COLUMNS + 10, ROWS + 4);
  EXPECT_LE(c.differing * 1000, c.total)
      << c.differing << " of " << c.total << " pixels differ after a resize";

  k_.key("Escape");
  k_.key("Escape");
  k_.expect_clean_end();
  EXPECT_EQ(coloured_pixels(settled(), COLUMNS + 10, ROWS + 4), 0) << "a picture was left on the terminal";
}

}  // namespace
