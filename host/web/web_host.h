// The web host's side of the PC: frames to the page's canvas, the page's keys to keyboard bytes,
// and the sleep between frames through the browser's event loop. While the page is hidden the
// clock the PC follows stands still, and so it does while a busy page keeps the program from
// running when it was due: the program goes on where it stopped, and a tap keeps its frames.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/common/show_player.h"
#include "host/common/wheel_notches.h"
#include "host/web/screen_report.h"
#include "host/web/web_keyboard.h"
#include "pc/host.h"
#include "render/render.h"

namespace host::web {

class WebHost final : public pc::Host {
 public:
  // `show`: a key script to play, looping, each loop from the pack's start, until a key.
  explicit WebHost(std::optional<std::vector<KeyEvent>> show = std::nullopt);

  void present(const pc::Frame& frame) override;
  void wait(std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& bytes) override;
  std::chrono::steady_clock::time_point now() override;

  // The page's events, between two waits. key() returns whether the pack reads the key.
  bool key(std::string_view code, bool down, bool repeat);
  // The wheel turned by `notches` (positive: down), as Up and Down presses.
  void wheel(double notches);
  void release_all();
  void set_hidden(bool hidden);
  // Display-paced: the clock the PC follows moves one frame at each display refresh the page
  // reports (refresh()), so every frame is drawn once; else it is the page's clock.
  void set_display_paced(bool paced);
  // A display refresh; returns whether the PC waits for time (a deadline, a tap's release or a
  // wheel notch), so the page may stop reporting refreshes while it waits for a key alone.
  bool refresh();

 private:
  using Clock = std::chrono::steady_clock;

  render::Renderer renderer_;
  std::vector<std::uint32_t> rgba_;  // the renderer's image in the canvas's byte order
  ScreenReport screen_;
  WebKeyboard keyboard_;
  WheelNotches wheel_;
  std::vector<std::uint8_t> pending_;  // keyboard bytes not yet handed to the PC
  bool hidden_ = false;
  Clock::time_point hidden_since_{};
  Clock::duration hidden_total_{};   // time spent hidden or stalled, left out of now()
  Clock::time_point waiting_for_{};  // the deadline of the wait in progress
  // The first page event in the sleep under way (max() for none): when the program was due
  // to run again, if that came before the sleep's end.
  Clock::time_point event_at_ = Clock::time_point::max();
  void sleep_until(Clock::time_point until);
  bool paced_ = false;
  Clock::time_point paced_now_{};   // the display-paced clock
  std::optional<ShowPlayer> show_;  // started by frame 0
};

}  // namespace host::web
