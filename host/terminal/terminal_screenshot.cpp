#include "host/terminal/terminal_screenshot.h"

#include <chrono>

#include "capture/pictures_folder.h"
#include "capture/screenshot.h"

namespace host::terminal {

std::string TerminalScreenshot::take(const pc::Frame& frame) {
  if (!renderer_) renderer_ = std::make_unique<render::Renderer>();
  renderer_->render(frame);
  const std::string folder = capture::pictures_folder(capture::FolderEnvironment::of_this_process());
  return capture::save_screenshot(renderer_->image(), folder, std::chrono::system_clock::now()).message;
}

}  // namespace host::terminal
