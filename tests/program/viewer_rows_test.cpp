// The viewer on pictures of the boundary sizes, run in-process on a machine of its own.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "app/input_delay.h"
#include "machine/keyboard.h"
#include "tests/pc/trace_capture.h"
#include "viewer/viewer.h"

namespace {

std::vector<TextCell> numbered_picture(int rows) {
  std::vector<TextCell> p(static_cast<std::size_t>(rows) * 80);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<TextCell>(0x0700 | (i / 80 + 'A'));
  return p;
}


// Runs view_picture with key bytes at given frames, recording each preset-row-scan write and
// the screen as each frame shows it.
class ViewerRun : public pc::Host {
 public:
  void present(const pc::Frame& f) override { screens.push_back(std::vector<TextCell>(f.vga->text.begin(), f.vga->text.begin() + 2000)); }
  std::vector<std::vector<TextCell>> screens;
};

}  // namespace

TEST(ViewerRows, TwentyFiveRowsAreStillAndTwentySixScrollToTheirLimitOf16) {
  for (const int rows : {25, 26}) {
    const auto picture = numbered_picture(rows);
    TracedMachine m;
    ViewerRun host;
    m->set_host(&host);
    m->begin();
    for (auto& k : key_state) k = 0;
    install_keyboard();
    input_delay = 0;
    // End in frame 5, then Esc.
    m->schedule_key(5 * pc::FRAME_TICKS, 0x4F);
    m->schedule_key(6 * pc::FRAME_TICKS, 0xCF);
    m->schedule_key(20 * pc::FRAME_TICKS, 0x01);
    m->schedule_key(21 * pc::FRAME_TICKS, 0x81);
    m.take();
    view_picture(picture.data(), static_cast<std::uint8_t>(rows));
    std::vector<std::string> scroll;
    for (const auto& line : m.take())
      if (line.rfind("outw 3d4", 0) == 0) scroll.push_back(line);
    if (rows == 25) {
      EXPECT_TRUE(scroll.empty()) << "25 rows fit: shown still";
      EXPECT_EQ(host.screens.at(10), std::vector<TextCell>(picture.begin(), picture.end()));
    } else {
      // End from 0 to 16: two steps in two frames, 8 then 0, the second with a copy.
      EXPECT_EQ(scroll, (std::vector<std::string>{"outw 3d4 0808", "outw 3d4 0008"}));
      EXPECT_EQ(host.screens.at(10), std::vector<TextCell>(picture.begin() + 80, picture.end()))
          << "at 16 the screen shows picture rows 1 to 25";
    }
    remove_keyboard();
  }
}

TEST(ViewerRows, NoRowsGiveABlankScreen) {
  TracedMachine m;
  ViewerRun host;
  m->set_host(&host);
  m->begin();
  for (auto& k : key_state) k = 0;
  install_keyboard();
  m->text_memory()[0] = 0x4E41;
  m->schedule_key(5 * pc::FRAME_TICKS, 0x1C);
  m->schedule_key(6 * pc::FRAME_TICKS, 0x9C);
  const TextCell unused = 0x1234;
  view_picture(&unused, 0);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(host.screens.at(3)[i], 0x0720) << i;
  remove_keyboard();
}
