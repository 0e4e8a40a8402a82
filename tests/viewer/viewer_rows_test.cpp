// The viewer on pictures of the boundary sizes, run in-process on a machine of its own.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "machine/input_delay.h"
#include "machine/keyboard.h"
#include "tests/support/traced_machine.h"
#include "viewer/viewer.h"

namespace {

std::vector<TextCell> numbered_picture(int rows) {
  std::vector<TextCell> p(static_cast<std::size_t>(rows) * 80);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<TextCell>(0x0700 | (i / 80 + 'A'));
  return p;
}

// A machine with the program's keyboard handler installed and a host that keeps every frame's
// screen; key bytes are scheduled by frame.
class ViewerRun : public pc::Host {
 public:
  ViewerRun() {
    m->set_host(this);
    m->begin();
    for (auto& k : key_state) k = 0;
    install_keyboard();
    input_delay = 0;
  }
  ~ViewerRun() override { remove_keyboard(); }
  void present(const pc::Frame& f) override {
    screens.emplace_back(f.vga->text.begin(), f.vga->text.begin() + 2000);
  }
  void key(std::int64_t frame, std::uint8_t byte) { m->schedule_key(frame * pc::FRAME_TICKS, byte); }

  TracedMachine m;
  std::vector<std::vector<TextCell>> screens;
};

}  // namespace

TEST(ViewerRows, TwentyFiveRowsAreStillAndTwentySixScrollToTheirLimitOf16) {
  for (const int rows : {25, 26}) {
    const auto picture = numbered_picture(rows);
    ViewerRun host;
    auto& m = host.m;
    // End in frame 5, then Esc.
    host.key(5, 0x4F);
    host.key(6, 0xCF);
    host.key(20, 0x01);
    host.key(21, 0x81);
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
  }
}

TEST(ViewerRows, NoRowsGiveABlankScreen) {
  ViewerRun host;
  host.m->text_memory()[0] = 0x4E41;
  host.key(5, 0x1C);
  host.key(6, 0x9C);
  const TextCell unused = 0x1234;
  view_picture(&unused, 0);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(host.screens.at(3)[i], 0x0720) << i;
}
