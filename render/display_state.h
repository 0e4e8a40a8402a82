// Everything besides the text cells that decides what a frame shows, taken from the VGA
// registers and the frame number.
#pragma once
#include <array>
#include <cstdint>

#include "pc/vga_state.h"
#include "render/vga_colours.h"

namespace render {

struct DisplayState {
  std::array<std::uint32_t, 16> colours{};  // attribute colour 0-15 -> pixel, via palette and DAC
  std::uint16_t start = 0;                  // text memory cell at the top left
  std::uint8_t shift = 0;                   // pixels the picture moves left, 0-8
  std::uint8_t row_scan = 0;                // scan lines the picture moves up, 0-31
  bool line_graphics = false;               // ninth column repeats the eighth for 0xC0-0xDF
  bool blink_enabled = false;               // attribute bit 7 blinks (else it brightens the background)
  bool blink_visible = false;               // the half of the blink period in which blinking things show
  bool cursor_shown = false;                // shape on, and in the visible half of the period
  std::uint16_t cursor_cell = 0;            // text memory cell under the cursor
  std::uint8_t cursor_first = 0;            // scan lines of the cell the cursor covers, first <= last
  std::uint8_t cursor_last = 0;

  // Changing any of these moves or reshapes every cell.
  bool same_layout(const DisplayState& o) const {
    return start == o.start && shift == o.shift && row_scan == o.row_scan &&
           line_graphics == o.line_graphics && blink_enabled == o.blink_enabled;
  }
  bool same_cursor(const DisplayState& o) const {
    return cursor_shown == o.cursor_shown && cursor_cell == o.cursor_cell && cursor_first == o.cursor_first &&
           cursor_last == o.cursor_last;
  }
  friend bool operator==(const DisplayState&, const DisplayState&) = default;
};

DisplayState display_state(const pc::VgaState& vga, std::uint64_t frame_number);

}  // namespace render
