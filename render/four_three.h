// The 720x400 display as pixels that are 4:3 by themselves, for pictures posted where no viewer
// reads the pixel aspect: 1440x1080. Across, every column is doubled exactly (a 9-pixel letter
// is 18 pixels wide, no colour mixed); down, the 2.7 stretch goes through the coverage scaler,
// so a row is two or three copies of a source row and only where a row boundary falls inside
// an output row are the two mixed. 1080 rows are a full-HD screen's height: the picture fills
// a 1080p display or projector without being scaled again.
#pragma once
#include <cstdint>
#include <vector>

#include "render/render.h"
#include "render/scaler.h"

namespace render {

inline constexpr int FOUR_THREE_WIDTH = 1440;
inline constexpr int FOUR_THREE_HEIGHT = 1080;
static_assert(FOUR_THREE_WIDTH * 3 == FOUR_THREE_HEIGHT * 4 && FOUR_THREE_WIDTH == 2 * WIDTH);

class FourThree {
 public:
  FourThree();

  // Brings the stretched picture up to date with `image`, of which `changed` changed since
  // the last update (the first takes the whole image whatever it says); returns the area of
  // the stretched picture that changed.
  Area update(const Image& image, Area changed);
  // The stretched picture, square pixels.
  ImageView view() const { return {pixels_, FOUR_THREE_WIDTH, FOUR_THREE_HEIGHT, true}; }

 private:
  Scaler scaler_;
  std::vector<std::uint32_t> pixels_;
  bool drawn_ = false;
};

// `image` stretched whole.
std::vector<std::uint32_t> four_three(const Image& image);

}  // namespace render
