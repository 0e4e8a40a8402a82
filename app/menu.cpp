/*
 * Runs the menu as a loop paced by the display's retrace: each pass steps the pulse of colour 5,
 * then turns held keys into moves through the neighbour indexes of menu_entries. The selection
 * lives in run_menu, and the helpers repaint its highlight and set input_delay so that a held key
 * repeats slowly.
 */
#include "app/menu.h"

#include "app/menu_entries.h"
#include "app/pulse.h"
#include "content/pictures.h"
#include "machine/bios.h"
#include "machine/display.h"
#include "machine/input_delay.h"
#include "machine/keyboard.h"
#include "viewer/viewer.h"

namespace {

void paint_run(std::uint8_t index, std::uint8_t attribute) {
  const MenuEntry& e = menu_entries[index];
  set_attr_run(e.column, e.row, e.width, attribute);
}

// Takes the old entry's highlight off before selection changes, since its index is lost
// afterwards. With input_delay at 7, the next seven passes skip the keys and the eighth reads them
// again.
void move_selection(std::uint8_t& selection, std::uint8_t target) {
  paint_run(selection, menu_entries[selection].normal_attr);
  selection = target;
  paint_run(selection, HIGHLIGHT_ATTR);
  input_delay = 7;
}

void open_entry(std::uint8_t selection) {
  while (key_state[KEY_ENTER] != 0) halt();
  view_picture(menu_entries[selection].picture, menu_entries[selection].picture_rows);
  // Puts the pulse's present red back into colour 5 before the menu is drawn again, so the fade
  // goes on from where it stood.
  set_colour5(pulse_level, 0, 0);
  wait_retrace();
  set_fine_scroll(9, 0);
  set_cursor_shape(7, 0);
  show_screen(menu_picture);
  paint_run(selection, HIGHLIGHT_ATTR);
  input_delay = 7;
}

}  // namespace

void run_menu() {
  std::uint8_t selection = 0;
  show_screen(menu_picture);
  paint_run(selection, HIGHLIGHT_ATTR);

  while (key_state[KEY_ESC] == 0) {
    wait_retrace();
    pulse_step();
    if (input_delay != 0) {
      --input_delay;
      continue;
    }
    // These tests run in turn on the updated selection, so two held keys chain: Up and Right on
    // entry 9 go to 4, then 5.
    if (key_state[KEY_UP] != 0) move_selection(selection, menu_entries[selection].up);
    if (key_state[KEY_LEFT] != 0) move_selection(selection, menu_entries[selection].left);
    if (key_state[KEY_DOWN] != 0) move_selection(selection, menu_entries[selection].down);
    if (key_state[KEY_RIGHT] != 0 || key_state[KEY_TAB] != 0)
      move_selection(selection, menu_entries[selection].right);
    if ((key_state[KEY_HOME] != 0 || key_state[KEY_PGUP] != 0) && selection > 0) move_selection(selection, 0);
    if ((key_state[KEY_END] != 0 || key_state[KEY_PGDN] != 0) && selection < 11)
      move_selection(selection, 11);
    if (key_state[KEY_ENTER] != 0) open_entry(selection);
  }
  while (key_state[KEY_ESC] != 0) halt();
}
