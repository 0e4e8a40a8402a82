#pragma once

// The menu: draws the menu picture, moves the highlight, opens entries, ends on Esc.
void run_menu();
