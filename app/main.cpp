#include "app/main.h"

#include "app/menu.h"
#include "machine/bios.h"
#include "machine/keyboard.h"

std::int16_t app::main() {
  for (auto& k : key_state) k = 0;
  install_keyboard();
  text_mode(3);
  set_cursor_shape(7, 0);  // after the mode switch, which brings the cursor back
  run_menu();

  clear_screen();
  set_cursor_shape(6, 7);
  set_video_mode(3);
  remove_keyboard();  // only now: the handler stays until the display is restored
  return static_cast<std::int16_t>(print_farewell("velquorinth 1997\n\n"));
}
