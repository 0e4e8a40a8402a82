// What the web host asks of the page around it (page.js): the calls out of WebAssembly.
#pragma once
#include <cstdint>

#include "host/web/screen_report.h"

namespace host::web {

// Puts the given rectangle of the pixels (0xAABBGGRR, 720x400, row after row) of frame `frame`
// on the canvas.
void page_show(const std::uint32_t* rgba, int x, int y, int w, int h, std::uint64_t frame);
// Sleeps through the browser's event loop for `ms` milliseconds (below 0: until woken), or less
// when the page wakes the program for an event.
void page_sleep(double ms);
// Whether the page is hidden now.
bool page_hidden();
// Whether the page paces the clock by the display (the page then calls velq_refresh once a
// display refresh).
bool page_display_paced();
// The program ended with this exit status; its standard output is flushed.
void page_ended(int status);
// What the screen shows changed: its text, the picture, the highlight on the menu.
void page_screen(const ScreenNews& news);

// Show mode: whether the page's address asks for the show (#show), and the page's title while
// it plays (empty: the title the page was loaded with).
bool page_wants_show();
void page_show_title(bool playing);
// The show's next loop: the page makes a fresh instance of the module, which plays it from the
// pack's start; this instance never runs again (the call does not return).
[[noreturn]] void page_show_again();

}  // namespace host::web
