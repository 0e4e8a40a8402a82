#include "host/window/key_map.h"

namespace host::window {

namespace {

struct Code {
  std::uint8_t make = 0;  // 0: no key
  bool extended = false;  // sent after an E0 prefix
};

constexpr Code code_of(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
    // Letters in the order of the rows of the keyboard, not of the alphabet.
    constexpr std::array<std::uint8_t, 26> letters = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    return {letters[s - SDL_SCANCODE_A]};
  }
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return {static_cast<std::uint8_t>(0x02 + (s - SDL_SCANCODE_1))};
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return {static_cast<std::uint8_t>(0x3B + (s - SDL_SCANCODE_F1))};
  switch (s) {
    case SDL_SCANCODE_ESCAPE: return {0x01};
    case SDL_SCANCODE_MINUS: return {0x0C};
    case SDL_SCANCODE_EQUALS: return {0x0D};
    case SDL_SCANCODE_BACKSPACE: return {0x0E};
    case SDL_SCANCODE_TAB: return {0x0F};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B};
    case SDL_SCANCODE_RETURN: return {0x1C};
    case SDL_SCANCODE_LCTRL: return {0x1D};
    case SDL_SCANCODE_SEMICOLON: return {0x27};
    case SDL_SCANCODE_APOSTROPHE: return {0x28};
    case SDL_SCANCODE_GRAVE: return {0x29};
    case SDL_SCANCODE_LSHIFT: return {0x2A};
    case SDL_SCANCODE_BACKSLASH: return {0x2B};
    case SDL_SCANCODE_NONUSHASH: return {0x2B};
    case SDL_SCANCODE_COMMA: return {0x33};
    case SDL_SCANCODE_PERIOD: return {0x34};
    case SDL_SCANCODE_SLASH: return {0x35};
    case SDL_SCANCODE_RSHIFT: return {0x36};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37};
    case SDL_SCANCODE_LALT: return {0x38};
    case SDL_SCANCODE_SPACE: return {0x39};
    case SDL_SCANCODE_CAPSLOCK: return {0x3A};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45};
    case SDL_SCANCODE_SCROLLLOCK: return {0x46};
    case SDL_SCANCODE_KP_7: return {0x47};
    case SDL_SCANCODE_KP_8: return {0x48};
    case SDL_SCANCODE_KP_9: return {0x49};
    case SDL_SCANCODE_KP_MINUS: return {0x4A};
    case SDL_SCANCODE_KP_4: return {0x4B};
    case SDL_SCANCODE_KP_5: return {0x4C};
    case SDL_SCANCODE_KP_6: return {0x4D};
    case SDL_SCANCODE_KP_PLUS: return {0x4E};
    case SDL_SCANCODE_KP_1: return {0x4F};
    case SDL_SCANCODE_KP_2: return {0x50};
    case SDL_SCANCODE_KP_3: return {0x51};
    case SDL_SCANCODE_KP_0: return {0x52};
    case SDL_SCANCODE_KP_PERIOD: return {0x53};
    case SDL_SCANCODE_NONUSBACKSLASH: return {0x56};
    case SDL_SCANCODE_F11: return {0x57};
    case SDL_SCANCODE_F12: return {0x58};
    // The extended keys: the cursor block, keypad Enter and slash, right Ctrl and Alt, the
    // Windows and menu keys.
    case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
    case SDL_SCANCODE_RCTRL: return {0x1D, true};
    case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
    case SDL_SCANCODE_RALT: return {0x38, true};
    case SDL_SCANCODE_HOME: return {0x47, true};
    case SDL_SCANCODE_UP: return {0x48, true};
    case SDL_SCANCODE_PAGEUP: return {0x49, true};
    case SDL_SCANCODE_LEFT: return {0x4B, true};
    case SDL_SCANCODE_RIGHT: return {0x4D, true};
    case SDL_SCANCODE_END: return {0x4F, true};
    case SDL_SCANCODE_DOWN: return {0x50, true};
    case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
    case SDL_SCANCODE_INSERT: return {0x52, true};
    case SDL_SCANCODE_DELETE: return {0x53, true};
    case SDL_SCANCODE_LGUI: return {0x5B, true};
    case SDL_SCANCODE_RGUI: return {0x5C, true};
    case SDL_SCANCODE_APPLICATION: return {0x5D, true};
    default: return {};
  }
}

ScanBytes of(std::initializer_list<std::uint8_t> list) {
  ScanBytes out;
  for (const std::uint8_t b : list) out.bytes[out.size++] = b;
  return out;
}

}  // namespace

ScanBytes set1_bytes(SDL_Scancode scancode, bool pressed) {
  if (scancode == SDL_SCANCODE_PAUSE) {
    if (!pressed) return {};
    return of({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
  }
  if (scancode == SDL_SCANCODE_PRINTSCREEN) {
    // A fake left Shift around the extended 37, as the keyboard sends it without modifiers.
    return pressed ? of({0xE0, 0x2A, 0xE0, 0x37}) : of({0xE0, 0xB7, 0xE0, 0xAA});
  }
  const Code c = code_of(scancode);
  if (c.make == 0) return {};
  const auto byte = static_cast<std::uint8_t>(pressed ? c.make : c.make | 0x80);
  return c.extended ? of({0xE0, byte}) : of({byte});
}

}  // namespace host::window
