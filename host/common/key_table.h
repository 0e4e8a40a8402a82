// The keys of a PC keyboard and the bytes each sends in scan code set 1: the one table every
// host (window, terminal, web page), the simulator's key scripts and the fuzzers look keys up in.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace host {

// Keys that send more than a make or break code.
enum class KeySequence : std::uint8_t {
  Plain,
  Pause,        // E1 1D 45 E1 9D C5 on press, nothing on release
  PrintScreen,  // a fake left Shift around E0 37
};

struct Key {
  std::string_view code;  // the key's name as a browser's KeyboardEvent.code gives it
  std::uint16_t usage;    // its USB HID usage (keyboard page), which is also its SDL scancode
  std::uint8_t make;      // set-1 make code; the break code is make | 0x80
  bool e0 = false;        // sent after an E0 prefix: the cursor block, keypad Enter and /, ...
  KeySequence sequence = KeySequence::Plain;
};

// clang-format off
inline constexpr std::array<Key, 106> KEYS = {{
    {"KeyA", 0x04, 0x1E}, {"KeyB", 0x05, 0x30}, {"KeyC", 0x06, 0x2E}, {"KeyD", 0x07, 0x20},
    {"KeyE", 0x08, 0x12}, {"KeyF", 0x09, 0x21}, {"KeyG", 0x0A, 0x22}, {"KeyH", 0x0B, 0x23},
    {"KeyI", 0x0C, 0x17}, {"KeyJ", 0x0D, 0x24}, {"KeyK", 0x0E, 0x25}, {"KeyL", 0x0F, 0x26},
    {"KeyM", 0x10, 0x32}, {"KeyN", 0x11, 0x31}, {"KeyO", 0x12, 0x18}, {"KeyP", 0x13, 0x19},
    {"KeyQ", 0x14, 0x10}, {"KeyR", 0x15, 0x13}, {"KeyS", 0x16, 0x1F}, {"KeyT", 0x17, 0x14},
    {"KeyU", 0x18, 0x16}, {"KeyV", 0x19, 0x2F}, {"KeyW", 0x1A, 0x11}, {"KeyX", 0x1B, 0x2D},
    {"KeyY", 0x1C, 0x15}, {"KeyZ", 0x1D, 0x2C},
    {"Digit1", 0x1E, 0x02}, {"Digit2", 0x1F, 0x03}, {"Digit3", 0x20, 0x04}, {"Digit4", 0x21, 0x05},
    {"Digit5", 0x22, 0x06}, {"Digit6", 0x23, 0x07}, {"Digit7", 0x24, 0x08}, {"Digit8", 0x25, 0x09},
    {"Digit9", 0x26, 0x0A}, {"Digit0", 0x27, 0x0B},
    {"Enter", 0x28, 0x1C}, {"Escape", 0x29, 0x01}, {"Backspace", 0x2A, 0x0E}, {"Tab", 0x2B, 0x0F},
    {"Space", 0x2C, 0x39}, {"Minus", 0x2D, 0x0C}, {"Equal", 0x2E, 0x0D},
    {"BracketLeft", 0x2F, 0x1A}, {"BracketRight", 0x30, 0x1B}, {"Backslash", 0x31, 0x2B},
    {"", 0x32, 0x2B},  // the ISO keyboard's key left of Enter: a browser names it Backslash too
    {"Semicolon", 0x33, 0x27}, {"Quote", 0x34, 0x28}, {"Backquote", 0x35, 0x29},
    {"Comma", 0x36, 0x33}, {"Period", 0x37, 0x34}, {"Slash", 0x38, 0x35}, {"CapsLock", 0x39, 0x3A},
    {"F1", 0x3A, 0x3B}, {"F2", 0x3B, 0x3C}, {"F3", 0x3C, 0x3D}, {"F4", 0x3D, 0x3E},
    {"F5", 0x3E, 0x3F}, {"F6", 0x3F, 0x40}, {"F7", 0x40, 0x41}, {"F8", 0x41, 0x42},
    {"F9", 0x42, 0x43}, {"F10", 0x43, 0x44}, {"F11", 0x44, 0x57}, {"F12", 0x45, 0x58},
    {"PrintScreen", 0x46, 0x37, true, KeySequence::PrintScreen},
    {"ScrollLock", 0x47, 0x46},
    {"Pause", 0x48, 0x45, false, KeySequence::Pause},
    {"Insert", 0x49, 0x52, true}, {"Home", 0x4A, 0x47, true}, {"PageUp", 0x4B, 0x49, true},
    {"Delete", 0x4C, 0x53, true}, {"End", 0x4D, 0x4F, true}, {"PageDown", 0x4E, 0x51, true},
    {"ArrowRight", 0x4F, 0x4D, true}, {"ArrowLeft", 0x50, 0x4B, true},
    {"ArrowDown", 0x51, 0x50, true}, {"ArrowUp", 0x52, 0x48, true},
    {"NumLock", 0x53, 0x45}, {"NumpadDivide", 0x54, 0x35, true}, {"NumpadMultiply", 0x55, 0x37},
    {"NumpadSubtract", 0x56, 0x4A}, {"NumpadAdd", 0x57, 0x4E}, {"NumpadEnter", 0x58, 0x1C, true},
    // The keypad digits carry the scan codes of the keypad's cursor keys.
    {"Numpad1", 0x59, 0x4F}, {"Numpad2", 0x5A, 0x50}, {"Numpad3", 0x5B, 0x51},
    {"Numpad4", 0x5C, 0x4B}, {"Numpad5", 0x5D, 0x4C}, {"Numpad6", 0x5E, 0x4D},
    {"Numpad7", 0x5F, 0x47}, {"Numpad8", 0x60, 0x48}, {"Numpad9", 0x61, 0x49},
    {"Numpad0", 0x62, 0x52}, {"NumpadDecimal", 0x63, 0x53},
    {"IntlBackslash", 0x64, 0x56}, {"ContextMenu", 0x65, 0x5D, true},
    {"ControlLeft", 0xE0, 0x1D}, {"ShiftLeft", 0xE1, 0x2A}, {"AltLeft", 0xE2, 0x38},
    {"MetaLeft", 0xE3, 0x5B, true}, {"ControlRight", 0xE4, 0x1D, true}, {"ShiftRight", 0xE5, 0x36},
    {"AltRight", 0xE6, 0x38, true}, {"MetaRight", 0xE7, 0x5C, true},
}};
// clang-format on

// The key a KeyboardEvent.code names, or null when a PC keyboard has none.
constexpr const Key* key_by_code(std::string_view code) {
  if (code.empty()) return nullptr;
  for (const Key& k : KEYS)
    if (k.code == code) return &k;
  return nullptr;
}

// The key of a USB HID usage (an SDL scancode), or null when a PC keyboard has none.
constexpr const Key* key_by_usage(std::uint16_t usage) {
  for (const Key& k : KEYS)
    if (k.usage == usage) return &k;
  return nullptr;
}

constexpr bool every_key_has_a_code() {
  for (const Key& k : KEYS)
    if (k.make == 0 || k.make >= 0x80) return false;
  return true;
}
static_assert(every_key_has_a_code());

// A key the table must hold; naming one it lacks stops the build where used in a constant.
constexpr const Key& key(std::string_view code) {
  for (const Key& k : KEYS)
    if (!code.empty() && k.code == code) return k;
  throw "no such key";
}

// The keys the program reads, in the order of their make codes. The program reads make codes
// alone and does not tell an E0 prefix apart: another key with one of these codes (a keypad
// twin, keypad Enter) reads as the same key.
inline constexpr std::array<const Key*, 11> PROGRAM_KEYS = {
    &key("Escape"),    &key("Tab"),        &key("Enter"), &key("Home"),      &key("ArrowUp"),  &key("PageUp"),
    &key("ArrowLeft"), &key("ArrowRight"), &key("End"),   &key("ArrowDown"), &key("PageDown"),
};

// Up to six bytes (Pause sends six on press).
struct ScanBytes {
  std::array<std::uint8_t, 6> bytes{};
  std::uint8_t size = 0;
  std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

// Make bytes for a press (and each typematic repeat), break bytes for a release.
ScanBytes set1_bytes(const Key& key, bool pressed);
// The same bytes, appended to `out`.
void append_set1(std::vector<std::uint8_t>& out, const Key& key, bool pressed);

}  // namespace host
