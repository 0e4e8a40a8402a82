// Where a click or a tap on the screen counts as Enter: anywhere on a picture, and on the menu
// only on the highlighted entry, so nobody opens what they did not point at.
#pragma once
#include "pc/vga_state.h"

namespace host::screen {

bool click_counts(const pc::VgaState& screen, int row, int column);

}  // namespace host::screen
