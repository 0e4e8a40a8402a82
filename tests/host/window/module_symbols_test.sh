#!/bin/sh
# The window module holds the window host alone: its two entry points, and none of the program's
# or the emulated PC's code or data (the executable hands it the one machine it runs).
set -eu
module=$1
symbols=$(nm -C --defined-only "$module")
for entry in velquorinth_window_run velquorinth_window_display_available; do
  echo "$symbols" | grep -q " T $entry\$" || { echo "missing entry point $entry"; exit 1; }
done
found=$(echo "$symbols" | grep -E 'key_state|run_menu|view_picture|menu_entries|picture_blocks|menu_picture|install_keyboard|keyboard_isr|pulse_step|input_delay|app::main|pc::EmulatedPc|pc::current_pc|pc::inb|pc::runtime' || true)
if [ -n "$found" ]; then
  echo "the window module holds the program's or the PC's symbols:"
  echo "$found"
  exit 1
fi
