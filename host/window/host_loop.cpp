#include "host/window/host_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "host/window/key_map.h"
#include "host/window/stop_signals.h"

namespace host::window {

namespace {

bool is_fullscreen_toggle(const SDL_KeyboardEvent& key) {
  const SDL_Scancode s = key.keysym.scancode;
  if (s == SDL_SCANCODE_F11) return true;
  return (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

void append(std::vector<std::uint8_t>& bytes, const ScanBytes& b) {
  const auto v = b.view();
  bytes.insert(bytes.end(), v.begin(), v.end());
}

}  // namespace

HostLoop::HostLoop(Presenter& presenter, TraceLog& trace)
    : presenter_(presenter), trace_(trace) {}

void HostLoop::present(const pc::Frame& frame) {
  frame_ = frame.number;
  const bool changed = renderer_.render(frame);
  if (shown_any_ && !changed && !presenter_.needs_redraw()) return;
  // The renderer's image is what the window shows: every frame that changed it is presented.
  const render::Area a = renderer_.changed_area();
  const Rect area = shown_any_ ? Rect{a.x, a.y, a.w, a.h}
                               : Rect{0, 0, render::WIDTH, render::HEIGHT};
  if (area.w == 0 && !presenter_.needs_redraw()) return;
  presenter_.show(renderer_.image(), area);
  shown_any_ = true;
  trace_.frame(frame.number);
}

void HostLoop::wait(std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& bytes) {
  using std::chrono::steady_clock;
  SDL_Event event;
  for (;;) {
    while (SDL_PollEvent(&event) != 0) handle(event, bytes);
    if (StopSignals::count() != signals_seen_) {
      signals_seen_ = StopSignals::count();
      begin_shutdown(bytes);
    }
    if (shutdown_.active()) {
      if (shutdown_.overdue(steady_clock::now())) {
        std::fputs("velquorinth: the program did not end when asked; stopping it\n", stderr);
        std::fflush(stdout);
        std::_Exit(1);
      }
      if (const auto b = shutdown_.due(steady_clock::now())) bytes.push_back(*b);
    }
    if (!shutdown_.active()) release_due_taps(bytes);
    // Uncovered or resized: draw what is shown again, even when no new frame changes it.
    if (presenter_.needs_redraw() && shown_any_) presenter_.show(renderer_.image(), {});
    if (!bytes.empty()) {
      trace_.keys(bytes);
      return;
    }
    const auto now = steady_clock::now();
    if (now >= deadline) return;
    // The host's own next deadlines: the next Esc of a shut-down under way, a tap's release.
    const auto until = std::min({deadline, shutdown_.deadline().value_or(deadline), taps_.deadline().value_or(deadline)});
    if (now >= until) continue;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
    if (left.count() >= 1) {
      // Whole milliseconds on the event queue, the rest in a short plain sleep.
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long long>(left.count(), 1000))) != 0) {
        handle(event, bytes);
      }
    } else {
      std::this_thread::sleep_until(until);
    }
  }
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
          release_all(bytes);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          presenter_.invalidate();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      presenter_.invalidate();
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
  const SDL_Scancode s = key.keysym.scancode;
  const bool down = key.type == SDL_KEYDOWN;
  const auto held = std::find(held_.begin(), held_.end(), s);
  if (down && is_fullscreen_toggle(key) && held == held_.end()) {
    if (key.repeat == 0) presenter_.toggle_fullscreen();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (down) {
    const ScanBytes b = set1_bytes(s, true);
    if (b.size == 0) return;
    if (held == held_.end()) held_.push_back(s);
    taps_.press(static_cast<std::uint16_t>(s), now);
    append(bytes, b);  // a repeat is the make code again, as the keyboard's typematic sends it
    return;
  }
  if (held == held_.end()) return;  // its press never reached the program
  if (!taps_.release(static_cast<std::uint16_t>(s), now)) return;  // a tap: released when due
  held_.erase(held);
  append(bytes, set1_bytes(s, false));
}

// Releases of taps held back until the program could see them.
void HostLoop::release_due_taps(std::vector<std::uint8_t>& bytes) {
  due_.clear();
  taps_.take_due(std::chrono::steady_clock::now(), due_);
  for (const std::uint16_t k : due_) {
    const auto s = static_cast<SDL_Scancode>(k);
    const auto held = std::find(held_.begin(), held_.end(), s);
    if (held == held_.end()) continue;
    held_.erase(held);
    append(bytes, set1_bytes(s, false));
  }
}

void HostLoop::release_all(std::vector<std::uint8_t>& bytes) {
  for (const SDL_Scancode s : held_) append(bytes, set1_bytes(s, false));
  held_.clear();
  taps_.clear();
}

void HostLoop::begin_shutdown(std::vector<std::uint8_t>& bytes) {
  if (shutdown_.active()) return;
  release_all(bytes);
  shutdown_.start(std::chrono::steady_clock::now());
}

}  // namespace host::window
