/*
 * Finds the X connection beneath an SDL window and records its loss. of() installs the Xlib
 * handlers, which set connection_lost and notify the Wakeup; mark_lost() sets the same flag from
 * outside Xlib. The flag is not cleared here, and the Wakeup must outlive the X11Connection.
 */
#include "host/window/x11_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace host::window {

namespace {

// Xlib's I/O error handler is handed no pointer of ours, so what it needs lives at file scope.
std::atomic<bool> connection_lost{false};
std::atomic<const Wakeup*> lost_wakeup{nullptr};

int on_io_error(Display*) {
  connection_lost = true;
  if (const Wakeup* w = lost_wakeup.load()) w->notify();
  return 0;
}

// Returning leaves the connection marked dead: later Xlib calls on it do nothing.
void on_io_error_exit(Display*, void*) {}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::of(SDL_Window* window, const Wakeup& wakeup) {
  SDL_SysWMinfo info;
  // SDL checks this version to know the layout of the struct, so it must be filled in before the
  // call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  std::unique_ptr<X11Connection> c(new X11Connection());
  Display* dpy = info.info.x11.display;
  c->display_ = dpy;
  c->window_ = info.info.x11.window;
  c->fd_ = ConnectionNumber(dpy);
  lost_wakeup = &wakeup;
  XSetIOErrorHandler(on_io_error);
  XSetIOErrorExitHandler(dpy, on_io_error_exit, nullptr);
  return c;
}

X11Connection::~X11Connection() { lost_wakeup = nullptr; }

bool X11Connection::events_queued() const {
  if (lost()) return false;
  return XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0;
}

bool X11Connection::lost() const { return connection_lost; }

void X11Connection::mark_lost() { connection_lost = true; }

}  // namespace host::window
