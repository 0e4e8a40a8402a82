/*
 * Looks a scancode up by its number as a USB HID usage; a key not found gives no bytes.
 */
#include "host/window/key_map.h"

namespace host::window {

const Key* pc_key(SDL_Scancode scancode) { return key_by_usage(static_cast<std::uint16_t>(scancode)); }

ScanBytes set1_bytes(SDL_Scancode scancode, bool pressed) {
  const Key* key = pc_key(scancode);
  return key != nullptr ? host::set1_bytes(*key, pressed) : ScanBytes{};
}

}  // namespace host::window
