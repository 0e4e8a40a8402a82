// What the emulated VGA holds: text memory and the registers that decide how mode 3 looks.
// The renderer and the hosts read this; only the pc writes it.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

inline constexpr std::size_t TEXT_MEMORY_BYTES = 32 * 1024;  // B800:0000 .. B800:7FFF
inline constexpr std::size_t TEXT_CELLS = TEXT_MEMORY_BYTES / 2;
inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCREEN_ROWS = 25;
inline constexpr std::size_t SCREEN_CELLS = SCREEN_COLUMNS * SCREEN_ROWS;  // 2000

// Attribute controller registers 0x00-0x14.
inline constexpr int ATTR_MODE_CONTROL = 0x10;
inline constexpr int ATTR_PANNING = 0x13;
inline constexpr int ATTR_COLOR_SELECT = 0x14;
// CRT controller registers used for the text display.
inline constexpr int CRTC_PRESET_ROW_SCAN = 0x08;
inline constexpr int CRTC_MAX_SCAN_LINE = 0x09;
inline constexpr int CRTC_CURSOR_START = 0x0A;
inline constexpr int CRTC_CURSOR_END = 0x0B;
inline constexpr int CRTC_START_HIGH = 0x0C;
inline constexpr int CRTC_START_LOW = 0x0D;
inline constexpr int CRTC_CURSOR_HIGH = 0x0E;
inline constexpr int CRTC_CURSOR_LOW = 0x0F;

// Frames a blinking character or the cursor stays hidden, then shown.
inline constexpr std::uint64_t BLINK_HALF_PERIOD = 16;

struct VgaState {
  // Cells as 16-bit words, character in the low byte, attribute in the high byte.
  std::array<std::uint16_t, TEXT_CELLS> text{};
  // 256 DAC entries of three 6-bit components (red, green, blue).
  std::array<std::array<std::uint8_t, 3>, 256> dac{};
  std::array<std::uint8_t, 0x15> attr{};
  std::array<std::uint8_t, 0x19> crtc{};

  std::uint8_t panning() const { return attr[ATTR_PANNING] & 0x0F; }  // upper bits reserved
  std::uint8_t preset_row_scan() const { return crtc[CRTC_PRESET_ROW_SCAN] & 0x1F; }
  std::uint8_t cursor_start() const { return crtc[CRTC_CURSOR_START]; }  // bit 5: cursor off
  std::uint8_t cursor_end() const { return crtc[CRTC_CURSOR_END] & 0x1F; }
  std::uint16_t cursor_location() const {
    return static_cast<std::uint16_t>(crtc[CRTC_CURSOR_HIGH] << 8 | crtc[CRTC_CURSOR_LOW]);
  }
  // The cursor's shape draws: not switched off (bit 5), and its first line is on or above
  // its last and inside the 16-line cell.
  bool cursor_shape_on() const {
    const int first = cursor_start() & 0x1F;
    return (cursor_start() & 0x20) == 0 && first <= cursor_end() && first < 16;
  }
  // The cell the screen starts at.
  std::uint16_t start_address() const {
    return static_cast<std::uint16_t>((crtc[CRTC_START_HIGH] << 8 | crtc[CRTC_START_LOW]) % TEXT_CELLS);
  }
  bool blink_enabled() const { return (attr[ATTR_MODE_CONTROL] & 0x08) != 0; }
  bool line_graphics() const { return (attr[ATTR_MODE_CONTROL] & 0x04) != 0; }

  // The state a mode-3 set through the video BIOS leaves.
  void reset_mode3();

  friend bool operator==(const VgaState&, const VgaState&) = default;
};

// What the display shows for frame `frame`: the VGA at the end of that frame's retrace.
// Characters with the blink bit and the cursor blink every 16 frames.
struct Frame {
  std::uint64_t number = 0;
  const VgaState* vga = nullptr;
};

}  // namespace pc
