// A renderer that follows a changing VGA redraws only what changed; its picture must stay
// exactly what a renderer drawing the frame from nothing shows, and it must report a change
// exactly when a pixel changed.
#include <gtest/gtest.h>

#include <memory>

#include "tests/render/screen.h"

using namespace render_test;

namespace {

struct Random {
  std::uint64_t state;
  unsigned below(unsigned n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state >> 33) % n);
  }
};

// One change of the kind a running program or a host makes.
void mutate(Screen& s, std::uint64_t& frame, Random& rnd) {
  auto& v = s.vga;
  switch (rnd.below(16)) {
    case 0:
    case 1:
    case 2:  // a few cells, the row below the screen and the next included
      for (unsigned n = rnd.below(6); n-- > 0;)
        v.text[rnd.below(27 * 80)] = static_cast<std::uint16_t>(rnd.below(0x10000));
      break;
    case 3:  // an attribute run, as the menu paints
      for (unsigned i = 0, at = rnd.below(1900), a = rnd.below(256); i < 20; ++i)
        v.text[at + i] = static_cast<std::uint16_t>((v.text[at + i] & 0xFF) | a << 8);
      break;
    case 4:
    case 5:  // DAC entry 5 alone, or any of the entries the palette reaches
      v.dac[rnd.below(2) ? 5 : rnd.below(64)][rnd.below(3)] = static_cast<std::uint8_t>(rnd.below(64));
      break;
    case 6:
      v.attr[rnd.below(16)] = static_cast<std::uint8_t>(rnd.below(64));
      break;
    case 7:
    case 8:
      frame += rnd.below(20);
      break;
    case 9:
      v.crtc[pc::CRTC_CURSOR_LOW] = static_cast<std::uint8_t>(rnd.below(256));
      v.crtc[pc::CRTC_CURSOR_HIGH] = static_cast<std::uint8_t>(rnd.below(9));
      break;
    case 10:
      v.crtc[pc::CRTC_CURSOR_START] = static_cast<std::uint8_t>(rnd.below(0x30));
      v.crtc[pc::CRTC_CURSOR_END] = static_cast<std::uint8_t>(rnd.below(0x20));
      break;
    case 11:
      v.attr[pc::ATTR_PANNING] = static_cast<std::uint8_t>(rnd.below(3) ? 8 : rnd.below(16));
      break;
    case 12:
      v.crtc[pc::CRTC_PRESET_ROW_SCAN] =
          static_cast<std::uint8_t>(rnd.below(3) ? rnd.below(16) : rnd.below(256));
      break;
    case 13:
      v.attr[pc::ATTR_MODE_CONTROL] ^= rnd.below(2) ? 0x04 : 0x08;
      break;
    case 14: {  // start address, now and then right before the end of text memory
      const unsigned start =
          rnd.below(2) ? rnd.below(200) : static_cast<unsigned>(pc::TEXT_CELLS) - rnd.below(100);
      v.crtc[pc::CRTC_START_HIGH] = static_cast<std::uint8_t>(start >> 8);
      v.crtc[pc::CRTC_START_LOW] = static_cast<std::uint8_t>(start);
      break;
    }
    default:  // nothing at all
      break;
  }
}

}  // namespace

TEST(Incremental, FollowingChangesGivesTheSamePictureAsDrawingAfresh) {
  Screen s;
  Random rnd{7};
  for (int i = 0; i < 2000; ++i) s.vga.text[i] = static_cast<std::uint16_t>(rnd.below(0x10000));
  s.vga.crtc[pc::CRTC_CURSOR_START] = 13;
  s.vga.crtc[pc::CRTC_CURSOR_END] = 14;
  std::uint64_t frame = 0;
  render::Renderer renderer;
  auto previous = std::make_unique<render::Image>();
  int changes = 0, steady = 0;
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    mutate(s, frame, rnd);
    const bool changed = renderer.render(s.frame(frame));
    ASSERT_TRUE(renderer.image() == *s.fresh(frame));
    ASSERT_EQ(changed, renderer.image() != *previous);
    // The changed area holds every pixel that changed, and is empty when none did.
    const render::Area a = renderer.changed_area();
    ASSERT_EQ(changed, a.w > 0);
    for (int y = 0; y < render::HEIGHT; ++y) {
      for (int x = 0; x < render::WIDTH; ++x) {
        if (renderer.image()[y * render::WIDTH + x] != (*previous)[y * render::WIDTH + x]) {
          ASSERT_TRUE(x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) << x << "," << y;
        }
      }
    }
    *previous = renderer.image();
    (changed ? changes : steady) += 1;
  }
  // The walk went through both kinds of frames.
  EXPECT_GT(changes, 100);
  EXPECT_GT(steady, 100);
}

TEST(Incremental, UnchangedFrameAndUnusedColoursChangeNothing) {
  Screen s;
  s.fill_row(3, 0xDB, 0x1E);
  render::Renderer renderer;
  EXPECT_TRUE(renderer.render(s.frame()));
  EXPECT_FALSE(renderer.render(s.frame()));
  s.vga.dac[0x3C] = {0, 63, 0};  // colour 12: on no cell
  EXPECT_FALSE(renderer.render(s.frame()));
  s.vga.dac[0x3E] = {0, 63, 0};  // colour 14: the blocks of row 3
  EXPECT_TRUE(renderer.render(s.frame()));
  EXPECT_EQ(pixel(renderer.image(), 3, 3 * 16 + 8), 0xFF00FF00u);
}

TEST(Incremental, TheChangedAreaIsTheCellsThatChanged) {
  Screen s;
  render::Renderer renderer;
  renderer.render(s.frame());
  EXPECT_EQ(renderer.changed_area(), (render::Area{0, 0, 720, 400})) << "the first frame is all new";
  renderer.render(s.frame());
  EXPECT_EQ(renderer.changed_area(), render::Area{}) << "nothing changed";

  s.put(5, 10, 'A', 0x07);
  renderer.render(s.frame());
  EXPECT_EQ(renderer.changed_area(), (render::Area{90, 80, 9, 16})) << "one cell";

  // A highlight run in colour 5, then DAC entry 5 alone: only the run is redrawn.
  for (int c = 2; c < 13; ++c) s.put(12, c, ' ', 0x50);
  renderer.render(s.frame());
  s.vga.dac[5] = {40, 0, 0};
  EXPECT_TRUE(renderer.render(s.frame()));
  EXPECT_EQ(renderer.changed_area(), (render::Area{18, 192, 99, 16}));
}
