// The window's connection to its X server, watched by the host itself: the descriptor the host
// sleeps on, the events Xlib has already read that SDL has not taken yet, and the loss of the
// server. A lost connection ends nothing by itself: Xlib's I/O error handler only records it
// (and its exit handler returns), so the host ends the program through its own shut-down.
#pragma once
#include <SDL.h>

#include <memory>

#include "host/common/wakeup.h"

namespace host::window {

class X11Connection {
 public:
  // The X connection of `window`, or null when the window is not on an X server. `wakeup` is
  // given a wake-up when the connection is lost inside an Xlib call.
  static std::unique_ptr<X11Connection> of(SDL_Window* window, const Wakeup& wakeup);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  int fd() const { return fd_; }
  // Events read from the server and queued in Xlib (no I/O).
  bool events_queued() const;
  // The server hung up: seen by poll, or by an Xlib call.
  bool lost() const;
  void mark_lost();

  // Xlib's connection and the window's id on the server, for a display that draws on it.
  void* display() const { return display_; }  // Display*
  unsigned long window() const { return window_; }

 private:
  X11Connection() = default;
  void* display_ = nullptr;   // Display*
  unsigned long window_ = 0;  // Window
  int fd_ = -1;
};

}  // namespace host::window
