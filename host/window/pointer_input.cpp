/*
 * Turns mouse events into key taps and decides when the cursor shows. handle() acts on clicks at
 * once but only stores wheel notches; tick() later taps a wheel press that has come due and hides
 * a cursor that has rested. deadline() gives the time of the next such change, so the caller knows
 * when to call tick() again.
 */
#include "host/window/pointer_input.h"

#include "host/window/geometry.h"

namespace host::window {

PointerInput::PointerInput(SDL_Window* window, ClickCounts click_counts)
    : window_(window), click_counts_(click_counts) {}

void PointerInput::tap(const Key& key, Time now, HeldKeys& keys, std::vector<std::uint8_t>& bytes) {
  if (keys.held(key)) return;  // held on the keyboard: the program sees it down already
  keys.press(key, now, bytes);
  keys.release(key, now, bytes);
}

bool PointerInput::handle(const SDL_Event& event, Time now, const pc::VgaState* screen, HeldKeys& keys,
                          std::vector<std::uint8_t>& bytes) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_at_ = now;
      // Notches still waiting are dropped, so they do not turn into presses once the focus is
      // gone.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) wheel_.clear();
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_MOVED)
        settle_until_ = now + SETTLE;
      // Window events are only observed here; false leaves them to the caller as well.
      return false;
    case SDL_MOUSEMOTION:
      // The window moving or resizing under a still pointer (full screen) is no move of the mouse.
      if (settle_until_ && now < *settle_until_) return true;
      cursor_.moved(now);
      show_cursor(true);
      return true;
    case SDL_MOUSEWHEEL: {
      // SDL's vertical amount is positive away from the user; a notch is 1.
      float y = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      // Negated, so one notch away from the user (y = 1) is added as -1.
      wheel_.add(-static_cast<double>(y), now);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN: {
      cursor_.moved(now);
      show_cursor(true);
      if (focused_at_ && now - *focused_at_ < FOCUS_CLICK) return true;  // the click that gave the focus
      if (event.button.button == SDL_BUTTON_RIGHT) {
        tap(key("Escape"), now, keys, bytes);
      } else if (event.button.button == SDL_BUTTON_LEFT) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // SDL gives mouse positions in window units, so the picture is fitted to the window's size
        // here, not to the renderer's output size.
        const Rect r = fit_4_3(w, h);
        const int x = event.button.x - r.x, y = event.button.y - r.y;
        if (x < 0 || y < 0 || x >= r.w || y >= r.h) return true;  // on the black bars
        // Integer scaling from picture to cell: halfway across gives the middle column, and since
        // x < r.w the result stays below SCREEN_COLUMNS.
        const int column = x * pc::SCREEN_COLUMNS / r.w, row = y * pc::SCREEN_ROWS / r.h;
        if (click_counts_ == nullptr || screen == nullptr || click_counts_(*screen, row, column))
          tap(key("Enter"), now, keys, bytes);
      }
      return true;
    }
    case SDL_MOUSEBUTTONUP:
      return true;
    default:
      return false;
  }
}

void PointerInput::tick(Time now, HeldKeys& keys, std::vector<std::uint8_t>& bytes) {
  if (!started_) {
    started_ = true;
    cursor_.moved(now);  // the cursor rests from the start on
  }
  if (const Key* k = wheel_.take_due(now)) tap(*k, now, keys, bytes);
  show_cursor(cursor_.visible(now));
}

std::optional<PointerInput::Time> PointerInput::deadline() const {
  // The earlier of the two times; the cursor's counts only while it is shown, as a hidden cursor
  // has nothing left to hide.
  std::optional<Time> d = wheel_.deadline();
  if (cursor_shown_) {
    if (const auto c = cursor_.deadline(); c && (!d || *c < *d)) d = c;
  }
  return d;
}

void PointerInput::fullscreen(bool on, Time now) {
  settle_until_ = now + SETTLE;
  cursor_.fullscreen(on, now);
  show_cursor(cursor_.visible(now));
}

void PointerInput::show_cursor(bool show) {
  // Runs on every tick, so SDL is called only when the state really changes.
  if (show == cursor_shown_) return;
  cursor_shown_ = show;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace host::window
