/*
 * Keeps a stretched copy of the display between updates and passes the scaler just the area that
 * changed.
 */
#include "render/four_three.h"

namespace render {

FourThree::FourThree()
    : pixels_(static_cast<std::size_t>(FOUR_THREE_WIDTH) * FOUR_THREE_HEIGHT, 0xFF000000u) {
  scaler_.set_target({0, 0, FOUR_THREE_WIDTH, FOUR_THREE_HEIGHT});
}

Area FourThree::update(const Image& image, Area changed) {
  // The buffer starts opaque black, so a partial first update would leave black around it.
  if (!drawn_) changed = {0, 0, WIDTH, HEIGHT};
  drawn_ = true;
  return scaler_.draw(image, changed, pixels_, FOUR_THREE_WIDTH);
}

std::vector<std::uint32_t> four_three(const Image& image) {
  FourThree f;
  f.update(image, {0, 0, WIDTH, HEIGHT});
  const ImageView v = f.view();
  return {v.pixels.begin(), v.pixels.end()};
}

}  // namespace render
