/*
 * Draws a text picture and blocks until Enter or Esc is pressed and released again. Up to 25 rows
 * are drawn once and stand still; taller pictures scroll in 8-line half-row steps, paced by the
 * display's retrace. One scroll position, counted in scan lines at 16 to a row, drives both the
 * fine scroll and the choice of top row.
 */
#include "viewer/viewer.h"

#include "machine/bios.h"
#include "machine/display.h"
#include "machine/input_delay.h"
#include "machine/keyboard.h"

namespace {

bool held(std::uint8_t key) { return key_state[key] != 0; }

// Waits until neither Enter nor Esc is held.
void wait_enter_esc_released() {
  for (;;) {
    while (held(KEY_ENTER)) halt();
    // Enter may go down again while Esc is awaited, so both are checked anew after each halt.
    if (!held(KEY_ESC)) return;
    halt();
  }
}

// One half-row step: the row scan first, then the rows when the top row changed, all at the
// start of one retrace.
void scroll_step(const TextCell* picture, std::uint16_t& scroll_position, bool down) {
  wait_retrace_start();
  scroll_position = static_cast<std::uint16_t>(down ? scroll_position + 8 : scroll_position - 8);
  set_fine_scroll(9, static_cast<std::uint8_t>(scroll_position));
  const bool boundary = (scroll_position & 15) == 0;
  // Going down, 8 to 16 reaches row 1 and redraws; going up, 16 to 8 needs row 0 back on top. The
  // other half-steps keep the same top row.
  if (down == boundary) show_rows(picture + (scroll_position / 16) * 80, 25);
  wait_retrace_end();
}

void still_view(const TextCell* picture, std::uint8_t rows) {
  clear_screen();
  show_rows(picture, rows);
  while (!held(KEY_ENTER) && !held(KEY_ESC)) halt();
  wait_enter_esc_released();
}

void scroll_view(const TextCell* picture, std::uint8_t rows) {
  clear_screen();
  wait_retrace();
  show_rows(picture, 25);
  std::uint16_t scroll_position = 0;
  // Needs more than 25 rows, or the value wraps. 30 rows give 80, a multiple of 8, so steps land
  // on it exactly.
  const auto scroll_limit = static_cast<std::uint16_t>(rows * 16 - 400);

  while (!held(KEY_ENTER) && !held(KEY_ESC)) {
    wait_retrace();
    // Counts down one per retrace; Enter and Esc still end the loop meanwhile.
    if (input_delay != 0) {
      --input_delay;
      continue;
    }
    if (held(KEY_DOWN) && !held(KEY_UP) && scroll_position < scroll_limit) {
      scroll_step(picture, scroll_position, true);
      input_delay = 0;
    }
    if (held(KEY_UP) && !held(KEY_DOWN) && scroll_position > 0) {
      scroll_step(picture, scroll_position, false);
      input_delay = 0;
    }
    if (held(KEY_PGUP) && scroll_position > 0) {
      // Clamped at the top: 408 goes to 8, 300 to 0.
      const std::uint16_t target = scroll_position > 400 ? scroll_position - 400 : 0;
      while (scroll_position > target) scroll_step(picture, scroll_position, false);
      input_delay = 7;
    }
    if (held(KEY_PGDN) && scroll_position < scroll_limit) {
      const std::uint16_t target =
          scroll_position + 400 < scroll_limit ? scroll_position + 400 : scroll_limit;
      while (scroll_position < target) scroll_step(picture, scroll_position, true);
      input_delay = 7;
    }
    if (held(KEY_HOME) && scroll_position > 0) {
      while (scroll_position > 0) scroll_step(picture, scroll_position, false);
      input_delay = 7;
    }
    if (held(KEY_END) && scroll_position < scroll_limit) {
      while (scroll_position < scroll_limit) scroll_step(picture, scroll_position, true);
      input_delay = 7;
    }
  }
  wait_enter_esc_released();
}

}  // namespace

void view_picture(const TextCell* picture, std::uint8_t rows) {
  wait_retrace();
  set_colour5(42, 0, 42);  // the standard magenta while a picture is shown
  if (rows <= 25) {
    still_view(picture, rows);
  } else {
    scroll_view(picture, rows);
  }
}
