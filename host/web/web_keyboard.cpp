#include "host/web/web_keyboard.h"

#include <algorithm>

namespace host::web {

bool WebKeyboard::used_by_pack(const Key& key) {
  // The program reads make codes; it does not tell an E0 prefix apart.
  return std::any_of(PROGRAM_KEYS.begin(), PROGRAM_KEYS.end(),
                     [&](const Key* k) { return k->make == key.make; });
}

bool WebKeyboard::press(std::string_view code, bool repeat, Time now, std::vector<std::uint8_t>& out) {
  const Key* key = key_by_code(code);
  if (key == nullptr) return false;
  // A repeat of a key never seen pressed was held down before the program started.
  if (!repeat || held_.held(*key)) held_.press(*key, now, out);
  return used_by_pack(*key);
}

bool WebKeyboard::release(std::string_view code, Time now, std::vector<std::uint8_t>& out) {
  const Key* key = key_by_code(code);
  if (key == nullptr) return false;
  held_.release(*key, now, out);
  return used_by_pack(*key);
}

void WebKeyboard::tap(const Key& key, Time now, std::vector<std::uint8_t>& out) {
  if (held_.held(key)) return;
  held_.press(key, now, out);
  held_.release(key, now, out);
}

void WebKeyboard::release_due(Time now, std::vector<std::uint8_t>& out) { held_.release_due(now, out); }

std::optional<WebKeyboard::Time> WebKeyboard::next_release() const { return held_.deadline(); }

void WebKeyboard::release_all(std::vector<std::uint8_t>& out) { held_.release_all(out); }

}  // namespace host::web
