// Screenshots from the live hosts: the frame on screen as a PNG in the pictures folder.
#pragma once
#include <chrono>
#include <string>

#include "capture/capture_form.h"
#include "pc/vga_state.h"
#include "render/render.h"

namespace capture {

struct SaveResult {
  bool ok = false;
  std::string path;     // where the file went, when ok
  std::string message;  // one line for the window or terminal title
};

// Writes `image` (the renderer's) as a PNG into `folder`, named after `when` in local time,
// never replacing a file: stretched to 1440x1080, or in the raw form 720x400 with the
// display's pixel aspect in its pHYs. The file appears whole or not at
// all. Takes a few milliseconds (the PNG of a text screen is quick to make); call it on the
// host's thread between frames.
SaveResult save_screenshot(const render::Image& image, const std::string& folder,
                           std::chrono::system_clock::time_point when, CaptureForm form);

// The hosts' screenshot: `frame` drawn by `renderer` (the host's own, kept from one screenshot
// to the next) and saved as above into the pictures folder, named after now, in the form
// VELQUORINTH_CAPTURE asks for.
SaveResult save_frame_screenshot(render::Renderer& renderer, const pc::Frame& frame);

}  // namespace capture
