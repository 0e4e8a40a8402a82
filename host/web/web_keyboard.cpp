#include "host/web/web_keyboard.h"

#include <algorithm>

namespace host::web {

namespace {

void append(std::vector<std::uint8_t>& out, const Key& key, bool pressed) {
  const ScanBytes b = set1_bytes(key, pressed);
  const auto bytes = b.view();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

bool WebKeyboard::used_by_pack(const Key& key) {
  // The program reads make codes; it does not tell an E0 prefix apart.
  return std::any_of(PROGRAM_KEYS.begin(), PROGRAM_KEYS.end(),
                     [&](const Key* k) { return k->make == key.make; });
}

bool WebKeyboard::press(std::string_view code, bool repeat, Time now, std::vector<std::uint8_t>& out) {
  const Key* key = key_by_code(code);
  if (key == nullptr) return false;
  if (std::find(held_.begin(), held_.end(), key) == held_.end()) {
    if (repeat) return used_by_pack(*key);
    held_.push_back(key);
  }  // else a repeat, or pressed again while its release waits: the make code again
  taps_.press(key->usage, now);
  append(out, *key, true);
  return used_by_pack(*key);
}

bool WebKeyboard::release(std::string_view code, Time now, std::vector<std::uint8_t>& out) {
  const Key* key = key_by_code(code);
  if (key == nullptr) return false;
  const auto it = std::find(held_.begin(), held_.end(), key);
  if (it != held_.end() && taps_.release(key->usage, now)) {
    append(out, *key, false);
    held_.erase(it);
  }
  return used_by_pack(*key);
}

void WebKeyboard::release_due(Time now, std::vector<std::uint8_t>& out) {
  due_.clear();
  taps_.take_due(now, due_);
  for (const std::uint16_t usage : due_) {
    const auto it = std::find_if(held_.begin(), held_.end(), [&](const Key* k) { return k->usage == usage; });
    if (it == held_.end()) continue;
    append(out, **it, false);
    held_.erase(it);
  }
}

std::optional<WebKeyboard::Time> WebKeyboard::next_release() const { return taps_.deadline(); }

void WebKeyboard::release_all(std::vector<std::uint8_t>& out) {
  for (const Key* k : held_) append(out, *k, false);
  held_.clear();
  taps_.clear();
}

}  // namespace host::web
