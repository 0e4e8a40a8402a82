// What the user asked of a live run, handed from the command line to the host that shows it.
#pragma once
#include <optional>
#include <vector>

#include "host/common/key_script.h"
#include "pc/vga_state.h"

namespace host {

// Whether a click (or a tap) on cell (row, column) of the screen the VGA shows counts as Enter:
// anywhere on a picture, on the menu only on the highlighted entry.
using ClickCounts = bool (*)(const pc::VgaState& screen, int row, int column);
// Writes the name of the picture the screen shows ("Dampflok / Kohlenklau"; nothing for the
// menu) into `out` and returns its length: 0 for none, and at most `size`.
using ScreenName = std::size_t (*)(const pc::VgaState& screen, char* out, std::size_t size);

struct RunOptions {
  // Show mode (--play SCRIPT): the key script the host plays, looping, until the user presses
  // a key.
  std::optional<std::vector<KeyEvent>> show;
  // Null: a click counts everywhere.
  ClickCounts click_counts = nullptr;
  // Null: the title names no picture.
  ScreenName screen_name = nullptr;
};

}  // namespace host
