#include "render/scaler.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using render::Rect;
using render::Scaler;
constexpr int W = render::WIDTH, H = render::HEIGHT;

std::unique_ptr<render::Image> noise(unsigned seed) {
  auto img = std::make_unique<render::Image>();
  std::mt19937 rng(seed);
  for (auto& p : *img) p = 0xFF000000u | (rng() & 0xFFFFFFu);
  return img;
}

struct Canvas {
  int w, h;
  std::vector<std::uint32_t> px;
  Canvas(int cw, int ch) : w(cw), h(ch), px(static_cast<std::size_t>(cw) * ch, 0x12345678u) {}
};

// Sizes a window takes: whole multiples on both axes, on one, on neither, and below 1:1.
const struct Size {
  int w, h;
} SIZES[] = {{1440, 800}, {720, 540}, {1152, 864}, {1440, 1080}, {2880, 2160}, {640, 480}, {1000, 300}};

TEST(Scaler, WholeMultiplesAreNearestNeighbour) {
  const auto img = noise(1);
  Scaler s;
  s.set_target({7, 3, 2 * W, 3 * H});
  Canvas c(2 * W + 10, 3 * H + 5);
  const Rect drawn = s.draw(*img, {0, 0, W, H}, c.px, c.w);
  EXPECT_EQ(drawn, (Rect{7, 3, 2 * W, 3 * H}));
  for (int y = 0; y < 3 * H; ++y)
    for (int x = 0; x < 2 * W; ++x)
      ASSERT_EQ(c.px[static_cast<std::size_t>(y + 3) * c.w + x + 7],
                (*img)[static_cast<std::size_t>(y / 3) * W + x / 2])
          << x << "," << y;
  EXPECT_EQ(c.px[0], 0x12345678u);  // outside the target: untouched
}

TEST(Scaler, OtherSizesBlendOnlyWhereAnOutputPixelStraddlesTwoSourcePixels) {
  // Columns and rows alternating black and white: an output pixel is pure unless it straddles
  // a border between two source pixels, so at most one is mixed per border (a linear filter
  // mixes nearly all of them).
  auto columns = std::make_unique<render::Image>(), rows = std::make_unique<render::Image>();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      (*columns)[static_cast<std::size_t>(y) * W + x] = x % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu;
      (*rows)[static_cast<std::size_t>(y) * W + x] = y % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu;
    }
  const auto pure = [](std::uint32_t p) { return p == 0xFF000000u || p == 0xFFFFFFFFu; };
  for (const Size size :
       {Size{720, 540}, Size{1152, 864}, Size{1440, 1080}, Size{2880, 2160}, Size{1024, 400}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    Scaler s;
    s.set_target({0, 0, size.w, size.h});
    Canvas c(size.w, size.h), r(size.w, size.h);
    s.draw(*columns, {0, 0, W, H}, c.px, c.w);
    s.draw(*rows, {0, 0, W, H}, r.px, r.w);
    int mixed_x = 0, mixed_y = 0;
    for (int x = 0; x < size.w; ++x) mixed_x += pure(c.px[static_cast<std::size_t>(x)]) ? 0 : 1;
    for (int y = 0; y < size.h; ++y) mixed_y += pure(r.px[static_cast<std::size_t>(y) * r.w]) ? 0 : 1;
    EXPECT_LE(mixed_x, W - 1);
    EXPECT_LE(mixed_y, H - 1);
    if (size.w % W == 0) {
      EXPECT_EQ(mixed_x, 0);
    }
    if (size.h % H == 0) {
      EXPECT_EQ(mixed_y, 0);
    }
  }
}

// How pixels are mixed, against values worked out by hand. The fixture has a channel for each
// axis: red is full on odd columns, green on odd rows, blue on odd squares of a chequerboard.
// An output pixel then shows in red the share of odd columns it covers, in green the share of
// odd rows, and in blue the mix of both.
//   Enlarged 1.6 times (720 -> 1152, 400 -> 640), output pixel o covers source [0.625 o,
//   0.625 (o + 1)): o = 1 covers 0.375 of pixel 0 and 0.25 of pixel 1, so 0.4 odd; o = 3 covers
//   0.125 of pixel 1 and 0.5 of pixel 2, so 0.2 odd; and so on.
//   Shrunk (720 -> 640, 400 -> 300), a linear step between the two nearest source pixels: o = 0
//   lies at source 0.0625 (1.125 (o + 0.5) - 0.5), so 0.0625 of pixel 1; o = 1 at 1.1875, so
//   0.8125 of pixel 1. Rows: o = 0 at 1/6, o = 1 at 1.5, o = 2 at 2 + 5/6, o = 3 at 4 + 1/6.
TEST(Scaler, MixesByHowMuchOfEachSourcePixelAnOutputPixelCovers) {
  auto img = std::make_unique<render::Image>();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::uint32_t r = x % 2 != 0 ? 255 : 0, g = y % 2 != 0 ? 255 : 0, b = (x + y) % 2 != 0 ? 255 : 0;
      (*img)[static_cast<std::size_t>(y) * W + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  const struct {
    int w, h;
    std::vector<double> odd_x, odd_y;  // the share of odd columns (rows) in output pixels 0, 1, ...
  } cases[] = {
      {1152,
       640,
       {0, 0.4, 1, 0.2, 0.2, 1, 0.4, 0, 1, 0.6, 0, 0.8},
       {0, 0.4, 1, 0.2, 0.2, 1, 0.4, 0, 1, 0.6, 0, 0.8}},
      {640, 300, {0.0625, 0.8125, 0.3125, 0.5625}, {1.0 / 6, 0.5, 5.0 / 6, 1.0 / 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Scaler s;
    s.set_target({0, 0, c.w, c.h});
    Canvas out(c.w, c.h);
    s.draw(*img, {0, 0, W, H}, out.px, out.w);
    for (std::size_t oy = 0; oy < c.odd_y.size(); ++oy)
      for (std::size_t ox = 0; ox < c.odd_x.size(); ++ox) {
        const double fx = c.odd_x[ox], fy = c.odd_y[oy];
        const std::uint32_t p = out.px[oy * static_cast<std::size_t>(c.w) + ox];
        const auto channel = [p](int shift) { return static_cast<double>(p >> shift & 0xFF); };
        EXPECT_NEAR(channel(16), 255 * fx, 1.0) << "red at " << ox << "," << oy;
        EXPECT_NEAR(channel(8), 255 * fy, 1.0) << "green at " << ox << "," << oy;
        EXPECT_NEAR(channel(0), 255 * (fx * (1 - fy) + (1 - fx) * fy), 2.0) << "blue at " << ox << "," << oy;
      }
  }
}

TEST(Scaler, DrawingWhatChangedGivesTheSameCanvasAsDrawingEverything) {
  const Rect changes[] = {
      {0, 0, 1, 1}, {18, 192, 99, 16}, {719, 399, 1, 1}, {300, 0, 9, 400}, {0, 100, 720, 32}};
  for (const Size size : SIZES) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    Scaler s;
    s.set_target({5, 4, size.w, size.h});
    auto img = noise(2);
    Canvas partial(size.w + 10, size.h + 8);
    s.draw(*img, {0, 0, W, H}, partial.px, partial.w);
    unsigned seed = 3;
    for (const Rect ch : changes) {
      const auto other = noise(seed++);
      for (int y = ch.y; y < ch.y + ch.h; ++y)
        for (int x = ch.x; x < ch.x + ch.w; ++x) {
          const auto i = static_cast<std::size_t>(y) * W + x;
          (*img)[i] = (*other)[i];
        }
      const Rect drawn = s.draw(*img, ch, partial.px, partial.w);
      EXPECT_EQ(drawn, s.reach(ch));
      Canvas whole(size.w + 10, size.h + 8);
      s.draw(*img, {0, 0, W, H}, whole.px, whole.w);
      ASSERT_EQ(partial.px, whole.px) << "after the change at " << ch.x << "," << ch.y;
    }
  }
}

TEST(Scaler, NothingChangedDrawsNothing) {
  Scaler s;
  s.set_target({0, 0, 1152, 864});
  EXPECT_EQ(s.reach({}), Rect{});
  const auto img = noise(4);
  Canvas c(1152, 864);
  EXPECT_EQ(s.draw(*img, {10, 10, 0, 5}, c.px, c.w).w, 0);
  EXPECT_EQ(c.px[0], 0x12345678u);
}

}  // namespace
