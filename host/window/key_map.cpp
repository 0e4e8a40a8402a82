#include "host/window/key_map.h"

namespace host::window {

ScanBytes set1_bytes(SDL_Scancode scancode, bool pressed) {
  const Key* key = key_by_usage(static_cast<std::uint16_t>(scancode));
  return key != nullptr ? host::set1_bytes(*key, pressed) : ScanBytes{};
}

}  // namespace host::window
