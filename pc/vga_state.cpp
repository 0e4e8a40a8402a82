/*
 * Puts the whole VGA state, text memory included, back to its mode 3 values, so a caller that must
 * keep the text saves it first and restores it afterwards.
 */
#include "pc/vga_state.h"

namespace pc {

void VgaState::reset_mode3() {
  text.fill(0x0720);
  // The 64 EGA colours in the first DAC entries: bit 0/1/2 blue/green/red at 2/3 intensity,
  // bit 3/4/5 the same at 1/3.
  for (int i = 0; i < 256; ++i) {
    if (i < 64) {
      auto level = [i](int hi, int lo) {
        // Of the 6-bit maximum 63, 42 is 2/3 and 21 is 1/3: i = 0x14 has bits 2 and 4 set, giving
        // red 42, green 21, blue 0.
        return static_cast<std::uint8_t>(((i >> hi) & 1) * 42 + ((i >> lo) & 1) * 21);
      };
      dac[i] = {level(2, 5), level(1, 4), level(0, 3)};
    } else {
      dac[i] = {0, 0, 0};
    }
  }
  static constexpr std::array<std::uint8_t, 0x15> mode3_attr = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                                                0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                                0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};
  attr = mode3_attr;
  static constexpr std::array<std::uint8_t, 0x19> mode3_crtc = {
      0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
  crtc = mode3_crtc;
}

}  // namespace pc
