// PNG files read back by libpng: size, pixels and the pixel aspect.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PngFile {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // row by row, 0xAARRGGBB (alpha 0xFF in an opaque file)
  std::string phys;                   // the pHYs chunk as "X:Y UNIT", or "" when there is none
};

// The whole file; throws std::runtime_error naming the path and the cause when libpng cannot
// read it.
PngFile read_png(const std::string& path);

}  // namespace testing_support
