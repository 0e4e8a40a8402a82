// The 4:3 form of the display: every column doubled exactly, rows stretched by coverage, and an
// update of a changed area the same as drawing the whole again.
#include "render/four_three.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

constexpr int W = render::FOUR_THREE_WIDTH, H = render::FOUR_THREE_HEIGHT;

std::unique_ptr<render::Image> noise(unsigned seed) {
  auto img = std::make_unique<render::Image>();
  std::mt19937 rng(seed);
  for (auto& p : *img) p = 0xFF000000u | (rng() & 0xFFFFFFu);
  return img;
}

std::uint32_t at(const std::vector<std::uint32_t>& px, int x, int y) {
  return px[static_cast<std::size_t>(y) * W + x];
}

}  // namespace

TEST(FourThree, ColumnsDoubleExactlyAndRowsAreCopiesOrATwoRowMix) {
  const auto img = noise(7);
  const auto out = render::four_three(*img);
  ASSERT_EQ(out.size(), static_cast<std::size_t>(W) * H);
  int copies = 0, mixed = 0;
  for (int y = 0; y < H; ++y) {
    // Output row y covers source rows [y * 400 / 1080, (y + 1) * 400 / 1080).
    const int a = y * 400 / H, b = ((y + 1) * 400 - 1) / H;
    ASSERT_LE(b - a, 1) << "row " << y;
    bool copy = true;
    for (int x = 0; x < W; x += 2) {
      ASSERT_EQ(at(out, x, y), at(out, x + 1, y)) << "column pair " << x << " of row " << y;
      const std::uint32_t s = (*img)[static_cast<std::size_t>(a) * render::WIDTH + x / 2];
      if (a == b) {
        ASSERT_EQ(at(out, x, y), s) << "row " << y << " lies in source row " << a;
      } else {
        // Each channel lies between the two rows' values.
        const std::uint32_t t = (*img)[static_cast<std::size_t>(b) * render::WIDTH + x / 2],
                            m = at(out, x, y);
        for (int shift : {0, 8, 16}) {
          const int u = s >> shift & 0xFF, v = t >> shift & 0xFF, w = m >> shift & 0xFF;
          ASSERT_TRUE(w >= std::min(u, v) && w <= std::max(u, v)) << "row " << y << " x " << x;
        }
        copy = false;
      }
    }
    (copy ? copies : mixed)++;
  }
  // 2.7 rows a source row: a boundary inside an output row 9 times in every 10 source rows.
  EXPECT_EQ(mixed, 360);
  EXPECT_EQ(copies, 720);
}

TEST(FourThree, AnUpdateOfAChangedAreaEqualsTheWholeDrawnAgain) {
  auto img = noise(1);
  render::FourThree f;
  const render::Area first = f.update(*img, {});
  EXPECT_EQ(first, (render::Area{0, 0, W, H})) << "the first update draws everything";
  const render::Area changes[] = {{0, 0, 1, 1}, {18, 192, 99, 16}, {719, 399, 1, 1}, {0, 100, 720, 33}};
  std::mt19937 rng(5);
  for (const render::Area c : changes) {
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x)
        (*img)[static_cast<std::size_t>(y) * render::WIDTH + x] = 0xFF000000u | (rng() & 0xFFFFFF);
    const render::Area drawn = f.update(*img, c);
    EXPECT_EQ(drawn.x, 2 * c.x);
    EXPECT_EQ(drawn.w, 2 * c.w);
    EXPECT_LE(drawn.y, c.y * H / 400);
    EXPECT_GE(drawn.y + drawn.h, (c.y + c.h) * H / 400);
    const auto whole = render::four_three(*img);
    const auto v = f.view();
    ASSERT_TRUE(v.square_pixels);
    ASSERT_TRUE(std::equal(whole.begin(), whole.end(), v.pixels.begin()))
        << "after a change at " << c.x << "," << c.y;
  }
}
