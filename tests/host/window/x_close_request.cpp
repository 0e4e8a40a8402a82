/*
 * Acts on the X server as a client of its own: one function sends another program's window a close
 * message, the other makes the windows on screen hidden and exposed again. Each opens its own
 * connection, acts, and closes it before returning, so the calls share no state.
 */
#include "tests/host/window/x_close_request.h"

#include <X11/Xlib.h>
#include <unistd.h>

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
  // An empty event mask sends the message to the client that created the window. Success says only
  // that it was sent; closing is up to that client.
  const bool sent = XSendEvent(dpy, e.xclient.window, False, NoEventMask, &e) != 0;
  XFlush(dpy);
  XCloseDisplay(dpy);
  if (!sent) error = "XSendEvent failed";
  return sent;
}

}  // namespace window_test

namespace window_test {

bool cover_and_uncover(const std::string& display, std::string& error) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (dpy == nullptr) {
    error = "cannot open display " + display;
    return false;
  }
  const int screen = DefaultScreen(dpy);
  XSetWindowAttributes a{};
  // Keeps the window manager from moving, framing or delaying the cover.
  a.override_redirect = True;
  a.background_pixel = WhitePixel(dpy, screen);
  const Window cover =
      XCreateWindow(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(DisplayWidth(dpy, screen)),
                    static_cast<unsigned>(DisplayHeight(dpy, screen)), 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(dpy, cover);
  // Waits until the server has handled the map request, so the pause counts time with the cover
  // up.
  XSync(dpy, False);
  usleep(200000);
  XDestroyWindow(dpy, cover);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return true;
}

}  // namespace window_test
