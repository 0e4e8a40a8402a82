#include "host/web/web_host.h"

#include <algorithm>

#include "host/common/frame_time.h"
#include "host/web/page_bridge.h"

namespace host::web {

WebHost::WebHost(std::optional<std::vector<KeyEvent>> show)
    : rgba_(static_cast<std::size_t>(render::WIDTH) * render::HEIGHT) {
  if (show) show_.emplace(std::move(*show));
  if (page_hidden()) set_hidden(true);
}

void WebHost::present(const pc::Frame& frame) {
  // The show's frame 0 is the program's start (again at each of its loops).
  if (frame.number == 0 && show_) {
    show_->start(now());
    page_show_title(show_->playing());
  }
  // The first frame comes out changed over the whole area, so the canvas starts whole.
  if (frame.vga != nullptr) {
    if (auto news = screen_.frame(*frame.vga)) page_screen(*news);
  }
  if (!renderer_.render(frame)) return;
  const render::Area a = renderer_.changed_area();
  if (a.w == 0) return;
  // 0xFFRRGGBB to the canvas's R, G, B, A bytes, for the changed rectangle only.
  const render::Image& image = renderer_.image();
  for (int y = a.y; y < a.y + a.h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * render::WIDTH;
    for (int x = a.x; x < a.x + a.w; ++x) {
      const std::uint32_t p = image[row + x];
      rgba_[row + x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
  }
  page_show(rgba_.data(), a.x, a.y, a.w, a.h, frame.number);
}

void WebHost::wait(Clock::time_point deadline, std::vector<std::uint8_t>& bytes) {
  waiting_for_ = deadline;
  for (;;) {
    const Clock::time_point now = this->now();
    // A release held back is due once both the page's time and the emulated time the PC waits
    // for are past its hold: a page that woke late lets the program see the frames it missed.
    const Clock::time_point at = std::min(now, deadline);
    keyboard_.release_due(at, pending_);
    if (const Key* notch = wheel_.take_due(at)) keyboard_.tap(*notch, at, pending_);
    if (show_ && show_->round_end() && now >= *show_->round_end()) {
      // The round is over: the page starts the next loop as a fresh instance of the module;
      // this one sleeps for good and is dropped.
      page_show_again();
    }
    if (show_) show_->due_frame(now, pending_);
    if (!pending_.empty()) {
      bytes.insert(bytes.end(), pending_.begin(), pending_.end());
      pending_.clear();
      return;
    }
    if (now >= deadline) return;
    if (hidden_ || paced_) {
      if (paced_) {
        page_sleep(-1);  // until the next refresh, or the page shown again
      } else {
        sleep_until(Clock::time_point::max());  // until the page is shown again
      }
      continue;
    }
    // Until the deadline or a release held back, whichever comes first (every release due by
    // `now` went out above); with neither, until an event (a deadline of time_point::max():
    // nothing can change before the next key).
    Clock::time_point until = deadline;
    if (const auto release = keyboard_.next_release()) until = std::min(until, *release);
    if (const auto notch = wheel_.deadline()) until = std::min(until, std::max(*notch, now));
    if (show_)
      until = std::min({until, show_->deadline().value_or(until), show_->round_end().value_or(until)});
    sleep_until(until);
  }
}

void WebHost::sleep_until(Clock::time_point until) {
  event_at_ = Clock::time_point::max();
  const Clock::time_point now = this->now();
  page_sleep(until == Clock::time_point::max()
                 ? -1
                 : std::chrono::duration<double, std::milli>(until - now).count());
  // Run more than two frames after it was due (a page busy with other work, a stalled tab),
  // the program would make up the frames it missed at once, with the keys as they stand now.
  // That stretch is left out, as a hidden page's is.
  const Clock::time_point due = std::min(until, event_at_);
  if (hidden_ || due == Clock::time_point::max()) return;
  if (const auto late = this->now() - due; late > 2 * frame_duration()) hidden_total_ += late;
}

std::chrono::steady_clock::time_point WebHost::now() {
  if (paced_) return paced_now_;  // stands still while hidden: no refresh comes
  return (hidden_ ? hidden_since_ : Clock::now()) - hidden_total_;
}

bool WebHost::key(std::string_view code, bool down, bool repeat) {
  event_at_ = std::min(event_at_, now());
  // Events come while the PC waits for `waiting_for_`; its emulated time is not past that yet.
  const Clock::time_point at = std::min(now(), waiting_for_);
  if (down && show_ && show_->playing()) {
    // The user's first key ends the show: what the script holds is let go, then the key counts.
    show_->stop(pending_);
    page_show_title(false);
  }
  return down ? keyboard_.press(code, repeat, at, pending_) : keyboard_.release(code, at, pending_);
}

void WebHost::wheel(double notches) { wheel_.add(notches, std::min(now(), waiting_for_)); }

void WebHost::release_all() {
  event_at_ = std::min(event_at_, now());
  wheel_.clear();
  keyboard_.release_all(pending_);
}

void WebHost::set_display_paced(bool paced) {
  if (paced == paced_) return;
  paced_now_ = now();
  paced_ = paced;
}

bool WebHost::refresh() {
  if (!paced_ || hidden_) return false;
  paced_now_ += frame_duration();
  return waiting_for_ != Clock::time_point::max() || keyboard_.next_release() || wheel_.deadline();
}

void WebHost::set_hidden(bool hidden) {
  if (hidden == hidden_) return;
  if (hidden) {
    release_all();
    hidden_since_ = Clock::now();
  } else {
    hidden_total_ += Clock::now() - hidden_since_;
  }
  hidden_ = hidden;
  event_at_ = std::min(event_at_, now());
}

}  // namespace host::web
