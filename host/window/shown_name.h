// The name of the picture on screen, for the window's title: asked of the run's ScreenName (the
// window module holds none of the pack's pictures) only when the screen's characters change.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "host/common/run_options.h"
#include "pc/vga_state.h"

namespace host::window {

class ShownName {
 public:
  explicit ShownName(ScreenName name) : name_of_(name) {}
  // The screen of a frame; true when the name it shows differs from the last.
  bool frame(const pc::VgaState& vga);
  const std::string& name() const { return name_; }

 private:
  ScreenName name_of_;
  bool seen_ = false;
  std::array<std::uint8_t, pc::SCREEN_CELLS> chars_{};
  std::string name_;
};

}  // namespace host::window
