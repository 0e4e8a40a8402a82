// The web host's side of the PC: frames to the page's canvas, the page's keys to keyboard bytes,
// and the sleep between frames through the browser's event loop. While the page is hidden the
// clock the PC follows stands still.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/common/show_player.h"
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
  void release_all();
  void set_hidden(bool hidden);

 private:
  using Clock = std::chrono::steady_clock;

  render::Renderer renderer_;
  std::vector<std::uint32_t> rgba_;  // the renderer's image in the canvas's byte order
  WebKeyboard keyboard_;
  std::vector<std::uint8_t> pending_;  // keyboard bytes not yet handed to the PC
  bool hidden_ = false;
  Clock::time_point hidden_since_{};
  Clock::duration hidden_total_{};   // time spent hidden, left out of now()
  Clock::time_point waiting_for_{};  // the deadline of the wait in progress
  std::optional<ShowPlayer> show_;   // started by frame 0
};

}  // namespace host::web
