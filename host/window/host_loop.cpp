#include "host/window/host_loop.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/window/key_map.h"
#include "host/window/stop_signals.h"

namespace host::window {

namespace {

bool is_fullscreen_toggle(const SDL_KeyboardEvent& key) {
  const SDL_Scancode s = key.keysym.scancode;
  if (s == SDL_SCANCODE_F11) return true;
  return (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

}  // namespace

HostLoop::HostLoop(const HostParts& parts, std::optional<std::vector<KeyEvent>> show)
    : p_(parts), captures_(parts.window) {
  if (show) show_.emplace(std::move(*show));
}

void HostLoop::present(const pc::Frame& frame) {
  // The shut-down's bytes (the held keys let go, then Esc) go out at the next wait.
  if (!lost_ && p_.x11 != nullptr && p_.x11->lost()) check_lost(pending_);
  p_.frames.present(frame);
  if (!lost_) captures_.frame(frame);
  // The show begins with the program: frame F of the script is F frames after frame 0.
  if (frame.number == 0 && show_) show_->start(p_.frames.start());
}

void HostLoop::wait(Time deadline, std::vector<std::uint8_t>& bytes) {
  bytes.insert(bytes.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (;;) {
    take_events(bytes);
    if (StopSignals::count() != signals_seen_) {
      signals_seen_ = StopSignals::count();
      begin_shutdown(bytes);
    }
    check_lost(bytes);
    const Time now = p_.frames.now();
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
      if (show_) show_->due_frame(now, bytes);
    }
    captures_.show_playing(show_ && show_->playing(), now);
    captures_.tick(now);
    // Uncovered or resized: draw what is shown again, even when no new frame changes it.
    if (!lost_ && p_.display.needs_redraw()) p_.path.redraw();
    if (!bytes.empty()) {
      p_.trace.keys(bytes);
      return;
    }
    if (now >= deadline) return;
    // The host's own deadlines: the next Esc of a shut-down, a tap's release, the show's next key.
    Time until = std::min({deadline, shutdown_.deadline().value_or(deadline), keys_.deadline().value_or(deadline)});
    if (show_) until = std::min({until, show_->deadline().value_or(until), show_->round_end().value_or(until)});
    until = std::min(until, captures_.deadline().value_or(until));
    if (now >= until) continue;
    if (!lost_) p_.display.prepare();
    sleep(p_.frames.wall_time(until), bytes);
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
    // Not on X: SDL's own wait, a tenth of a second at most so signals are seen.
    int ms = 100;
    if (!infinite) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - steady_clock::now()).count();
      ms = static_cast<int>(std::clamp<long long>(left, 0, 100));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms) != 0) handle(event, bytes);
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
  timespec ts{};
  if (!infinite) {
    const auto left = std::max(*until - steady_clock::now(), steady_clock::duration::zero());
    ts.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(left).count();
    ts.tv_nsec = (left - std::chrono::seconds(ts.tv_sec)).count();
  }
  if (ppoll(fds, 2, infinite ? nullptr : &ts, nullptr) <= 0) return;
  if (fds[0].revents != 0) p_.wakeup.take();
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
  p_.path.stop();
  p_.frames.release();
  p_.window.abandon();
  captures_.abandon();
  const char* name = std::getenv("DISPLAY");
  std::fprintf(stderr, "velquorinth: the connection to display %s was lost; ending the pack\n",
               name != nullptr ? name : "");
  begin_shutdown(bytes);
}

void HostLoop::handle(const SDL_Event& event, std::vector<std::uint8_t>& bytes) {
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
          p_.display.invalidate();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      p_.display.invalidate();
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
  // Screenshots and recordings: F5 with Ctrl never reaches the program.
  if (captures_.key(key, p_.frames.now())) return;
  const Key* pressed = pc_key(key.keysym.scancode);
  if (down && is_fullscreen_toggle(key) && (pressed == nullptr || !keys_.held(*pressed))) {
    if (key.repeat == 0) {
      p_.window.toggle_fullscreen();
      p_.display.invalidate();
    }
    return;
  }
  if (pressed == nullptr) return;  // no key of a PC keyboard
  const Time now = p_.frames.now();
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
  keys_.release_all(bytes);
  shutdown_.start(p_.frames.now());
}

}  // namespace host::window
