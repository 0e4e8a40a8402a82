// SDL scancodes to the bytes a PC keyboard sends in scan code set 1.
#pragma once
#include <SDL_scancode.h>

#include <array>
#include <cstdint>
#include <span>

namespace host::window {

// Up to six bytes (Pause sends E1 1D 45 E1 9D C5 on press).
struct ScanBytes {
  std::array<std::uint8_t, 6> bytes{};
  std::uint8_t size = 0;
  std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

// Make bytes for a press (also each repeat), break bytes for a release. Keys a PC keyboard does not
// have give no bytes; Pause gives its whole sequence on press and nothing on release.
ScanBytes set1_bytes(SDL_Scancode scancode, bool pressed);

}  // namespace host::window
