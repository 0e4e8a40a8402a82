// The terminal's screenshot key (Ctrl+F5): the frame on screen rendered as the VGA shows it and
// saved as a PNG in the user's pictures folder. The program never sees the key.
#pragma once
#include <memory>
#include <string>

#include "pc/vga_state.h"
#include "render/render.h"

namespace host::terminal {

class TerminalScreenshot {
 public:
  // Saves `frame`; returns one line saying where it went, or why it could not be saved.
  std::string take(const pc::Frame& frame);

 private:
  std::unique_ptr<render::Renderer> renderer_;  // made at the first screenshot
};

}  // namespace host::terminal
