/*
 * Checks that the changed area is the tightest rectangle around the differing pixels, and has zero
 * width when the images are equal.
 */
#include "host/window/image_diff.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using host::window::changed_area;
using host::window::Rect;

TEST(ImageDiff, BoundsEveryChangedPixel) {
  auto a = std::make_unique<render::Image>();
  auto b = std::make_unique<render::Image>();
  a->fill(0xFF000000);
  *b = *a;
  EXPECT_EQ(changed_area(*a, *b).w, 0);

  (*b)[399 * 720 + 719] = 0xFFAA0000;  // the last pixel
  EXPECT_EQ(changed_area(*a, *b), (Rect{719, 399, 1, 1}));

  (*b)[10 * 720 + 300] = 0xFF00AA00;
  (*b)[20 * 720 + 5] = 0xFF0000AA;
  // Columns 5 to 719 make 715, rows 10 to 399 make 390.
  EXPECT_EQ(changed_area(*a, *b), (Rect{5, 10, 715, 390}));

  *b = *a;
  (*b)[0] = 0xFF555555;  // the first pixel
  EXPECT_EQ(changed_area(*a, *b), (Rect{0, 0, 1, 1}));
}

}  // namespace
