// How the window shows the pack, chosen from the environment before anything is opened: the
// pace of the emulated clock (VELQUORINTH_PACE), the display that draws (VELQUORINTH_DRAW, else
// a GPU renderer when SDL_RENDER_DRIVER names one, else an X image on X and SDL's window
// surface elsewhere), and the frame path that display needs.
#pragma once
#include <string>
#include <string_view>

namespace host::window {

enum class Pacing { Emulated, Display };
enum class Drawing { XImage, Surface, Gpu };
// Inline: on the program's thread (a display that never waits). Thread: a presenting thread
// (a display that waits for its refresh).
enum class PathKind { Inline, Thread };

struct DisplayChoice {
  Pacing pace = Pacing::Emulated;
  Drawing display = Drawing::XImage;
  PathKind path = PathKind::Inline;
  // VELQUORINTH_DRAW named the display: no other is taken in its place.
  bool named = false;

  bool operator==(const DisplayChoice&) const = default;
};

// What the choice reads: the variables (empty when unset) and whether SDL's video driver is X.
struct ChoiceInputs {
  std::string_view pace, draw, render_driver;
  bool on_x = false;
};

// The choice for `in`; false with the reason in `error` for a value it does not know.
bool choose_display(const ChoiceInputs& in, DisplayChoice& choice, std::string& error);

// The names the trace and the messages use: "x-image", "surface", "gpu".
const char* drawing_name(Drawing d);

}  // namespace host::window
