// The window's choice of pace, display and frame path from the environment.
#include "host/window/display_choice.h"

#include <gtest/gtest.h>

namespace {

using namespace host::window;

// Each row gives the pace, the drawing and the renderer asked for, and whether the display is X. A
// named drawing wins over the renderer: x-image with opengl still gives XImage. The path is Thread
// just for Gpu, and the last expected field is true just in the rows that name a drawing.
TEST(DisplayChoice, TheEnvironmentPicksPaceDisplayAndPath) {
  const struct {
    const char* what;
    ChoiceInputs in;
    DisplayChoice expected;
  } cases[] = {
      {"nothing set, on X", {"", "", "", true}, {Pacing::Emulated, Drawing::XImage, PathKind::Inline, false}},
      {"nothing set, elsewhere",
       {"", "", "", false},
       {Pacing::Emulated, Drawing::Surface, PathKind::Inline, false}},
      {"a GPU renderer named",
       {"", "", "opengl", true},
       {Pacing::Emulated, Drawing::Gpu, PathKind::Thread, false}},
      {"the software renderer is no GPU",
       {"", "", "software", true},
       {Pacing::Emulated, Drawing::XImage, PathKind::Inline, false}},
      {"display-locked",
       {"display", "", "", false},
       {Pacing::Display, Drawing::Surface, PathKind::Inline, false}},
      {"emulated by name",
       {"emulated", "", "opengl", false},
       {Pacing::Emulated, Drawing::Gpu, PathKind::Thread, false}},
      {"the surface asked for on X",
       {"", "surface", "", true},
       {Pacing::Emulated, Drawing::Surface, PathKind::Inline, true}},
      {"the X image asked for",
       {"display", "x-image", "opengl", true},
       {Pacing::Display, Drawing::XImage, PathKind::Inline, true}},
      {"the GPU asked for", {"", "gpu", "", false}, {Pacing::Emulated, Drawing::Gpu, PathKind::Thread, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from a value that no row expects, so a call that returns true without filling it in
    // fails.
    DisplayChoice got{Pacing::Display, Drawing::Gpu, PathKind::Thread, true};
    std::string error;
    // ASSERT ends the whole test here, so later rows do not run after a refused one.
    ASSERT_TRUE(choose_display(c.in, got, error)) << error;
    EXPECT_EQ(got, c.expected);
  }
}

// x-image is a known value, yet it is refused where the display is not X. The escape byte in the
// last row must come back as the four printable characters \x1b, not as a raw control byte.
TEST(DisplayChoice, UnknownValuesAreErrorsThatQuoteThem) {
  const struct {
    ChoiceInputs in;
    const char* error;
  } cases[] = {
      {{"vsync", "", "", true}, "VELQUORINTH_PACE must be emulated or display, not 'vsync'"},
      {{"", "opengl", "", true}, "VELQUORINTH_DRAW must be x-image, surface or gpu, not 'opengl'"},
      {{"", "x-image", "", false}, "VELQUORINTH_DRAW=x-image needs an X display"},
      {{"", "gpu\x1b", "", true}, "VELQUORINTH_DRAW must be x-image, surface or gpu, not 'gpu\\x1b'"},
  };
  for (const auto& c : cases) {
    DisplayChoice got;
    const DisplayChoice before = got;
    std::string error;
    EXPECT_FALSE(choose_display(c.in, got, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(got, before) << "a failed choice leaves the old one";
  }
}

}  // namespace
