// A reader of the animated PNGs the tests make, written from the format's description: it
// checks CRCs, chunk order and sequence numbers, and composes each frame onto the canvas.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace capture_test {

struct DecodedFrame {
  int x = 0, y = 0, w = 0, h = 0;
  int delay_num = 0, delay_den = 0;
  std::vector<std::uint32_t> canvas;  // 0xFFRRGGBB after this frame
};

struct Decoded {
  int width = 0, height = 0;
  int colour_type = 0;
  std::string phys;  // "X:Y UNIT"
  std::uint32_t declared_frames = 0;
  std::vector<DecodedFrame> frames;
  std::string error;  // empty when the file read cleanly
};

Decoded decode_apng(const std::string& bytes);

}  // namespace capture_test
