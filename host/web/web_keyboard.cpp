#include "host/web/web_keyboard.h"

#include <algorithm>
#include <array>

namespace host::web {

namespace {

void append(std::vector<std::uint8_t>& out, const Key& key, bool pressed) {
  const ScanBytes b = set1_bytes(key, pressed);
  const auto bytes = b.view();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

bool WebKeyboard::used_by_pack(const Key& key) {
  // The program reads these make codes; it does not tell an E0 prefix apart.
  constexpr std::array<std::uint8_t, 11> read = {0x01, 0x0F, 0x1C, 0x47, 0x48, 0x49,
                                                 0x4B, 0x4D, 0x4F, 0x50, 0x51};
  return std::find(read.begin(), read.end(), key.make) != read.end();
}

bool WebKeyboard::press(std::string_view code, bool repeat, Time now, std::vector<std::uint8_t>& out) {
  const Key* key = key_by_code(code);
  if (key == nullptr) return false;
  const auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
  if (it == held_.end()) {
    if (repeat) return used_by_pack(*key);
    held_.push_back({key, now});
  } else if (it->released) {
    // Pressed again while its release still waits: it stays down, held anew.
    it->pressed_at = now;
    it->released = false;
  }  // else a repeat: the make code again, as the keyboard's typematic sends it
  append(out, *key, true);
  return used_by_pack(*key);
}

bool WebKeyboard::release(std::string_view code, Time now, std::vector<std::uint8_t>& out) {
  const Key* key = key_by_code(code);
  if (key == nullptr) return false;
  const auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.key == key; });
  if (it != held_.end()) {
    it->released = true;
    release_due(now, out);
  }
  return used_by_pack(*key);
}

void WebKeyboard::release_due(Time now, std::vector<std::uint8_t>& out) {
  std::erase_if(held_, [&](const Held& h) {
    if (!h.released || now < h.pressed_at + minimum_hold) return false;
    append(out, *h.key, false);
    return true;
  });
}

std::optional<WebKeyboard::Time> WebKeyboard::next_release() const {
  std::optional<Time> next;
  for (const Held& h : held_) {
    if (h.released && (!next || h.pressed_at + minimum_hold < *next)) next = h.pressed_at + minimum_hold;
  }
  return next;
}

void WebKeyboard::release_all(std::vector<std::uint8_t>& out) {
  for (const Held& h : held_) append(out, *h.key, false);
  held_.clear();
}

}  // namespace host::web
