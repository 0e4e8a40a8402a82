// KeyboardEvent.code names to the keys of a PC keyboard in scan code set 1.
// (To be replaced by the one key table all hosts share once it is in host/common.)
#pragma once
#include <cstdint>
#include <string_view>

namespace host::web {

struct KeyCode {
  std::string_view code;  // KeyboardEvent.code, e.g. "ArrowDown"
  std::uint8_t make = 0;  // set-1 make code; the break code is make | 0x80
  bool extended = false;  // sent after an E0 prefix
};

// The key with this code, or null for keys a PC keyboard does not have.
const KeyCode* find_key(std::string_view code);

}  // namespace host::web
