#include "host/window/geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace host::window;

TEST(Geometry, PictureIsLetterboxedAtFourToThree) {
  struct Case {
    int w, h;
    Rect expected;
  };
  const Case cases[] = {
      {720, 540, {0, 0, 720, 540}},        // exact: no bars
      {1920, 1080, {240, 0, 1440, 1080}},  // wide: bars left and right
      {800, 800, {0, 100, 800, 600}},      // tall: bars above and below
      {1001, 750, {0, 0, 1000, 750}},      // one spare column goes to the right
      {0, 480, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    EXPECT_EQ(fit_4_3(c.w, c.h), c.expected);
  }
}

TEST(Geometry, DefaultWindowFillsMostOfTheDesktop) {
  struct Case {
    int w, h;
    Size expected;
  };
  const Case cases[] = {
      {1024, 768, {920, 690}},  {1920, 1040, {1248, 936}},  // limited by the height
      {1000, 2000, {900, 675}},                             // limited by the width
      {640, 480, {640, 480}},  // small desktop: no smaller than 640x480 where it fits
      {400, 300, {400, 300}},  // smaller still: the desktop itself
      {0, 0, {720, 540}},      // desktop size unknown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    const Size s = default_window_size(c.w, c.h);
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(s.w * 3, s.h * 4);
  }
}

TEST(Geometry, PrescaleIsTheWholePartOfTheScale) {
  EXPECT_EQ(prescale_factor(720, 720), 1);
  EXPECT_EQ(prescale_factor(1439, 720), 1);
  EXPECT_EQ(prescale_factor(1440, 720), 2);
  EXPECT_EQ(prescale_factor(1080, 400), 2);
  EXPECT_EQ(prescale_factor(300, 400), 1);  // shrinking: no enlargement first
}

}  // namespace
