// Compares a window's screenshot with the simulator's picture of the same state pixel for pixel,
// as the window's own scaler draws that picture at the screenshot's size.
#pragma once
#include <string>

#include "tests/host/window/picture_compare.h"

namespace window_test {

// Compares pixel for pixel: `reference` (720x400) scaled as the window scales it to the size of
// `shown`, with the pulse cells' colour 5 set to the level the window shows in them (the pulse
// moves on between the two pictures). `differing` counts the pixels that are not the same; -1
// when `reference` shows the pulse at black (its colour 5 cannot be told from the black text
// then: take another frame).
struct ExactVerdict {
  long differing = 0;
  std::string first;  // where, and what each shows
};
ExactVerdict compare_exactly(const Picture& shown, const Picture& reference, const PulseMask& pulse);

}  // namespace window_test
