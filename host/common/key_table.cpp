/*
 * Builds the set-1 bytes of a press or release: Pause and PrintScreen have fixed sequences, and
 * other keys send their make or break code, after E0 where the table says so.
 */
#include "host/common/key_table.h"

#include <initializer_list>

namespace host {

namespace {

ScanBytes of(std::initializer_list<std::uint8_t> list) {
  ScanBytes out;
  for (const std::uint8_t b : list) out.bytes[out.size++] = b;
  return out;
}

}  // namespace

ScanBytes set1_bytes(const Key& key, bool pressed) {
  switch (key.sequence) {
    case KeySequence::Pause:
      return pressed ? of({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}) : ScanBytes{};
    case KeySequence::PrintScreen:
      // A fake left Shift around the extended 37, as the keyboard sends it without modifiers.
      return pressed ? of({0xE0, 0x2A, 0xE0, 0x37}) : of({0xE0, 0xB7, 0xE0, 0xAA});
    case KeySequence::Plain:
      break;
  }
  // Home, make 0x47 with e0 set, gives E0 47 on press and E0 C7 on release.
  const auto byte = static_cast<std::uint8_t>(pressed ? key.make : key.make | 0x80);
  return key.e0 ? of({0xE0, byte}) : of({byte});
}

void append_set1(std::vector<std::uint8_t>& out, const Key& key, bool pressed) {
  const ScanBytes b = set1_bytes(key, pressed);
  const auto bytes = b.view();
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace host
