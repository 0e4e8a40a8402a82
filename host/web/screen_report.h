// What the screen shows, told to the page as text whenever it changes: the 80x25 characters,
// the picture shown (for the canvas's name and the window-free screen reader), and the run of
// cells the highlight is on (where a tap or a click on the menu counts). The pulse changes
// colours only and tells nothing.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/screen/screen_text.h"
#include "host/screen/shown_picture.h"
#include "pc/vga_state.h"

namespace host::web {

struct ScreenNews {
  std::string text;                             // screen_text()
  std::optional<screen::ShownPicture> picture;  // none: no picture of the pack
  std::optional<screen::Highlight> highlight;   // on the menu only
};

class ScreenReport {
 public:
  // The screen of a frame; news when its characters or its highlight differ from the last.
  std::optional<ScreenNews> frame(const pc::VgaState& vga);

 private:
  bool seen_ = false;
  std::array<std::uint16_t, pc::SCREEN_CELLS> cells_{};  // characters, and the highlight bit
};

}  // namespace host::web
