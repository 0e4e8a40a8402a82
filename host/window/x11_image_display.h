// The picture on an X window as an image of our own, scaled here (Scaler) and sent with
// XPutImage a changed rectangle at a time. Nothing comes back from the server for it: no shared
// memory to wait on and no round trip, so a frame costs the host one wake-up (its timer) and the
// server only the rectangle. Used where the window's visual takes 0xRRGGBB pixels of 32 bits.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/window/frame_display.h"
#include "host/window/x11_connection.h"
#include "render/scaler.h"

namespace host::window {

class X11ImageDisplay final : public FrameDisplay {
 public:
  // On the window of `x11`; null when its visual does not take our pixels as they are.
  static std::unique_ptr<X11ImageDisplay> create(const X11Connection& x11);
  ~X11ImageDisplay() override;
  X11ImageDisplay(const X11ImageDisplay&) = delete;
  X11ImageDisplay& operator=(const X11ImageDisplay&) = delete;

  void show(const render::Image& image, Rect changed) override;
  bool needs_redraw() const override { return whole_; }
  void invalidate() override { whole_ = true; }
  // The canvas allocated and its pages touched (black) before the first frame comes, so the
  // first whole picture is only scaled and sent.
  void prepare() override;

 private:
  X11ImageDisplay() = default;
  bool canvas_ready();
  // Paints the bars around the picture black.
  void clear_bars();
  std::span<std::uint32_t> canvas() {
    return {canvas_.get(), static_cast<std::size_t>(canvas_w_) * canvas_h_};
  }

  void* display_ = nullptr;   // Display*
  unsigned long window_ = 0;  // Window
  void* visual_ = nullptr;    // Visual*
  int depth_ = 0;
  void* gc_ = nullptr;                       // GC
  void* image_ = nullptr;                    // XImage* over canvas_
  std::unique_ptr<std::uint32_t[]> canvas_;  // left unset until drawn
  int canvas_w_ = 0, canvas_h_ = 0;
  render::Scaler scaler_;
  std::atomic<bool> whole_{true};
};

}  // namespace host::window
