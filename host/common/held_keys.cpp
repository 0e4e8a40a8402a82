/*
 * Turns key presses and releases into scan code bytes, keeping held_ in step with taps_: a release
 * that taps_ holds back leaves its key in held_ until release_due() sends the break bytes.
 */
#include "host/common/held_keys.h"

#include <algorithm>

namespace host {

void HeldKeys::press(const Key& key, Time now, std::vector<std::uint8_t>& out) {
  // Keys are matched by address, so a release must pass the same Key object as its press, and that
  // object must outlive the hold.
  if (!held(key)) held_.push_back(&key);
  taps_.press(key.usage, now);
  append_set1(out, key, true);  // a repeat is the make code again, as the keyboard's typematic sends it
}

void HeldKeys::release(const Key& key, Time now, std::vector<std::uint8_t>& out) {
  const auto it = std::find(held_.begin(), held_.end(), &key);
  if (it == held_.end()) return;
  if (!taps_.release(key.usage, now)) return;  // a tap: released when due
  held_.erase(it);
  append_set1(out, key, false);
}

void HeldKeys::release_due(Time now, std::vector<std::uint8_t>& out) {
  due_.clear();
  taps_.take_due(now, due_);
  for (const std::uint16_t usage : due_) {
    const auto it = std::find_if(held_.begin(), held_.end(), [&](const Key* k) { return k->usage == usage; });
    if (it == held_.end()) continue;
    append_set1(out, **it, false);
    held_.erase(it);
  }
}

void HeldKeys::release_all(std::vector<std::uint8_t>& out) {
  for (const Key* k : held_) append_set1(out, *k, false);
  held_.clear();
  taps_.clear();
}

bool HeldKeys::held(const Key& key) const {
  return std::find(held_.begin(), held_.end(), &key) != held_.end();
}

}  // namespace host
