/*
 * Turns the environment's strings into one display choice by exact, case-sensitive comparison. The
 * pace is settled first, then the display, and the frame path follows from the display alone.
 */
#include "host/window/display_choice.h"

#include "host/common/quote.h"

namespace host::window {

bool choose_display(const ChoiceInputs& in, DisplayChoice& choice, std::string& error) {
  // Built aside and copied out only at the end, so a rejected value leaves the caller's `choice`
  // untouched.
  DisplayChoice c;
  if (in.pace.empty() || in.pace == "emulated") {
    c.pace = Pacing::Emulated;
  } else if (in.pace == "display") {
    c.pace = Pacing::Display;
  } else {
    error = "VELQUORINTH_PACE must be emulated or display, not " + quoted(in.pace);
    return false;
  }
  c.named = !in.draw.empty();
  if (in.draw.empty()) {
    // A renderer on the graphics card only when SDL_RENDER_DRIVER names one.
    const bool gpu = !in.render_driver.empty() && in.render_driver != "software";
    // With no draw value, "opengl" gives Gpu even on X, while "software" or nothing gives XImage
    // on X and Surface elsewhere.
    c.display = gpu ? Drawing::Gpu : in.on_x ? Drawing::XImage : Drawing::Surface;
  } else if (in.draw == "x-image") {
    if (!in.on_x) {
      error = "VELQUORINTH_DRAW=x-image needs an X display";
      return false;
    }
    c.display = Drawing::XImage;
  } else if (in.draw == "surface") {
    c.display = Drawing::Surface;
  } else if (in.draw == "gpu") {
    c.display = Drawing::Gpu;
  } else {
    error = "VELQUORINTH_DRAW must be x-image, surface or gpu, not " + quoted(in.draw);
    return false;
  }
  // Presenting on the graphics card waits for the refresh: never on the program's thread.
  c.path = c.display == Drawing::Gpu ? PathKind::Thread : PathKind::Inline;
  choice = c;
  return true;
}

const char* drawing_name(Drawing d) {
  switch (d) {
    case Drawing::XImage:
      return "x-image";
    case Drawing::Surface:
      return "surface";
    case Drawing::Gpu:
      return "gpu";
  }
  // Reached only by a value outside the enum.
  return "";
}

}  // namespace host::window
