/*
 * Asks the X server for the current cursor image over a connection opened for the call and looks
 * for a pixel with non-zero alpha. An empty result comes with a reason in error; a fully
 * transparent cursor is an answer, false.
 */
#include "tests/host/window/x_cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace window_test {

std::optional<bool> cursor_visible(const std::string& display, std::string& error) {
  Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) {
    error = "cannot open display " + display;
    return std::nullopt;
  }
  int event_base = 0, error_base = 0;
  std::optional<bool> visible;
  if (!XFixesQueryExtension(d, &event_base, &error_base)) {
    error = "the server has no XFIXES";
  } else if (XFixesCursorImage* image = XFixesGetCursorImage(d)) {
    // Holds unless a pixel below proves otherwise, so an image of no pixels counts as hidden.
    visible = false;
    for (int i = 0; i < image->width * image->height; ++i)
      if ((image->pixels[i] >> 24) != 0) visible = true;  // ARGB: any pixel not transparent
    XFree(image);
  } else {
    error = "no cursor image";
  }
  XCloseDisplay(d);
  return visible;
}

}  // namespace window_test
