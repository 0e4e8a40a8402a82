// The part of the picture that changed between two frames, so only that part is redrawn.
#pragma once
#include "host/window/geometry.h"
#include "render/render.h"

namespace host::window {

// The smallest rectangle holding every pixel that differs; w == 0 when the images are equal.
Rect changed_area(const render::Image& before, const render::Image& after);

}  // namespace host::window
