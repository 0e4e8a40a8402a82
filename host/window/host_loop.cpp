#include "host/window/host_loop.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/common/poll_sleep.h"
#include "host/window/key_map.h"

namespace host::window {

namespace {

bool is_fullscreen_toggle(const SDL_KeyboardEvent& key) {
  const SDL_Scancode s = key.keysym.scancode;
  if (s == SDL_SCANCODE_F11) return true;
  return (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace

HostLoop::HostLoop(const HostParts& parts, std::optional<std::vector<KeyEvent>> show)
    : p_(parts),
      captures_(parts.window),
      pointer_(parts.window.get(), parts.click_counts),
      shown_name_(parts.screen_name) {
  if (show) show_.emplace(std::move(*show));
}

void HostLoop::present(const pc::Frame& frame) {
  // The shut-down's bytes (the held keys let go, then Esc) go out at the next wait.
  if (!lost_ && p_.x11 != nullptr && p_.x11->lost()) check_lost(pending_);
  p_.output.present(frame);
  screen_ = frame.vga;
  if (!lost_) captures_.frame(frame);
  if (!lost_ && frame.vga != nullptr && shown_name_.frame(*frame.vga)) {
    p_.window.name_shown(shown_name_.name());
    captures_.title_changed();
  }
  // The show begins with the program: frame F of the script is F frames after frame 0.
  if (frame.number == 0 && show_) show_->start(p_.output.start());
}

void HostLoop::wait(Time deadline, std::vector<std::uint8_t>& bytes) {
  bytes.insert(bytes.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (;;) {
    take_events(bytes);
    if (end_requested_) begin_shutdown(bytes);
    check_lost(bytes);
    const Time now = p_.output.now();
    if (shutdown_.active()) {
      if (shutdown_.overdue(now)) EscShutdown::give_up();
      if (const auto b = shutdown_.due(now)) bytes.push_back(*b);
    } else {
      keys_.release_due(now, bytes);
      if (show_ && show_->round_end() && now >= *show_->round_end()) {
        // The round is over: the program runs again from its start, the script from its top.
        show_->rewind();
        pending_.clear();
        restart_ = true;
        return;
      }
      // Past the deadline (a wake-up after a stop) the PC catches up first: the show's keys are
      // taken at its next wait, when they reach the program at the moment they are taken.
      if (show_ && now < deadline) show_->due_frame(now, bytes);
      if (!lost_) pointer_.tick(now, keys_, bytes);
    }
    captures_.show_playing(show_ && show_->playing(), now);
    captures_.tick(now);
    // Uncovered or resized: draw what is shown again, even when no new frame changes it.
    if (!lost_) p_.output.redraw_if_needed();
    if (!bytes.empty()) {
      p_.trace.keys(bytes);
      return;
    }
    if (now >= deadline) return;
    // The host's own deadlines: the next Esc of a shut-down, a tap's release, the show's next key.
    Time until =
        std::min({deadline, shutdown_.deadline().value_or(deadline), keys_.deadline().value_or(deadline)});
    if (show_)
      until = std::min({until, show_->deadline().value_or(until), show_->round_end().value_or(until)});
    until = std::min(until, captures_.deadline().value_or(until));
    if (!shutdown_.active()) until = std::min(until, pointer_.deadline().value_or(until));
    if (now >= until) continue;
    if (!lost_) p_.output.prepare();
    sleep(p_.output.wall_time(until), bytes);
    if (!bytes.empty()) {
      p_.trace.keys(bytes);
      return;
    }
  }
}

void HostLoop::sleep(std::optional<Time> until, std::vector<std::uint8_t>& bytes) {
  using std::chrono::steady_clock;
  const bool infinite = !until || *until == Time::max();
  if (p_.x11 == nullptr) {
    // Not on X: SDL's own wait, a tenth of a second at most so signals are seen soon after.
    int ms = 100;
    if (!infinite) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - steady_clock::now()).count();
      ms = static_cast<int>(std::clamp<long long>(left, 0, 100));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms) != 0) handle(event, bytes);
    if (p_.wakeup.take().end) end_requested_ = true;
    return;
  }
  // Events Xlib read while drawing are queued already: the descriptor would not wake for them.
  if (!lost_ && p_.x11->events_queued()) {
    pump_ = true;
    return;
  }
  // With the display lost, the wake-up (signals) and the deadline only: poll passes over a
  // negative descriptor.
  pollfd fds[2] = {{p_.wakeup.fd(), POLLIN, 0}, {lost_ ? -1 : p_.x11->fd(), POLLIN | POLLRDHUP, 0}};
  if (sleep_until(fds, until) <= 0) return;
  if (fds[0].revents != 0 && p_.wakeup.take().end) end_requested_ = true;
  if ((fds[1].revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) != 0) {
    p_.x11->mark_lost();  // the server hung up; Xlib is not asked to read it
  } else if ((fds[1].revents & POLLIN) != 0) {
    pump_ = true;
  }
}

void HostLoop::take_events(std::vector<std::uint8_t>& bytes) {
  if (lost_ || (p_.x11 != nullptr && p_.x11->lost())) return;
  SDL_Event event;
  if (p_.x11 == nullptr) {
    while (SDL_PollEvent(&event) != 0) handle(event, bytes);
    return;
  }
  if (pump_) {
    pump_ = false;
    SDL_PumpEvents();
  }
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event, bytes);
}

void HostLoop::check_lost(std::vector<std::uint8_t>& bytes) {
  if (lost_ || p_.x11 == nullptr || !p_.x11->lost()) return;
  lost_ = true;
  // Nothing touches the display any more; the program ends through its own shut-down.
  p_.output.stop();
  p_.window.abandon();
  captures_.abandon();
  const char* name = std::getenv("DISPLAY");
  std::fprintf(stderr, "velquorinth: the connection to display %s was lost; ending the pack\n",
               name != nullptr ? name : "");
  begin_shutdown(bytes);
}

void HostLoop::handle(const SDL_Event& event, std::vector<std::uint8_t>& bytes) {
  if (!shutdown_.active()) {
    // A button or the wheel is the user's, as a key is: it ends the show.
    if (show_ && (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEWHEEL)) show_->stop(bytes);
    if (pointer_.handle(event, p_.output.now(), screen_, keys_, bytes)) return;
  }
  switch (event.type) {
    case SDL_QUIT:
      begin_shutdown(bytes);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          begin_shutdown(bytes);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          keys_.release_all(bytes);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          p_.output.invalidate();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      p_.output.invalidate();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(event.key, bytes);
      break;
    default:
      break;
  }
}

void HostLoop::key(const SDL_KeyboardEvent& key, std::vector<std::uint8_t>& bytes) {
  // While the host ends the program, its own Esc presses are the only keys.
  if (shutdown_.active()) return;
  const bool down = key.type == SDL_KEYDOWN;
  // Ctrl+C (the letter, wherever the layout has it) leaves, as closing the window does.
  if (down && key.keysym.sym == SDLK_c && (key.keysym.mod & KMOD_CTRL) != 0 &&
      (key.keysym.mod & (KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0) {
    begin_shutdown(bytes);
    return;
  }
  // Screenshots and recordings: F5 with Ctrl never reaches the program.
  if (captures_.key(key, p_.output.now())) return;
  const Key* pressed = pc_key(key.keysym.scancode);
  if (down && is_fullscreen_toggle(key) && (pressed == nullptr || !keys_.held(*pressed))) {
    if (key.repeat == 0) {
      p_.window.toggle_fullscreen();
      p_.output.invalidate();
      pointer_.fullscreen((SDL_GetWindowFlags(p_.window.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0,
                          p_.output.now());
    }
    return;
  }
  if (pressed == nullptr) return;  // no key of a PC keyboard
  const Time now = p_.output.now();
  if (down) {
    // The user's first key ends the show: what the script holds is let go, then the key goes in.
    if (show_) show_->stop(bytes);
    keys_.press(*pressed, now, bytes);
  } else {
    keys_.release(*pressed, now, bytes);
  }
}

void HostLoop::begin_shutdown(std::vector<std::uint8_t>& bytes) {
  if (shutdown_.active()) return;
  if (show_) show_->stop(bytes);
  pointer_.clear();
  keys_.release_all(bytes);
  shutdown_.start(p_.output.now());
}

}  // namespace host::window
