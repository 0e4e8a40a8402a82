/*
 * Passes each frame to the capture code with one renderer kept between calls, returning its
 * message.
 */
#include "host/terminal/terminal_screenshot.h"

#include "capture/screenshot.h"

namespace host::terminal {

std::string TerminalScreenshot::take(const pc::Frame& frame) {
  if (!renderer_) renderer_ = std::make_unique<render::Renderer>();
  return capture::save_frame_screenshot(*renderer_, frame).message;
}

}  // namespace host::terminal
