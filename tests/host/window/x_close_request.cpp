#include "tests/host/window/x_close_request.h"

#include <X11/Xlib.h>

namespace window_test {

bool request_close(const std::string& display, const std::string& window_id, std::string& error) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) {
    error = "cannot open display " + display;
    return false;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(std::stoul(window_id));
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(dpy, e.xclient.window, False, NoEventMask, &e) != 0;
  XFlush(dpy);
  XCloseDisplay(dpy);
  if (!sent) error = "XSendEvent failed";
  return sent;
}

}  // namespace window_test
