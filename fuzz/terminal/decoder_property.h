// What must hold for any input to the terminal input decoder: only valid set-1 bytes come out
// (known keys, a break only for a held key) and no key stays held once time moves on.
// Input layout: chunks of [delay in ms][length][length bytes], repeated.
#pragma once
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "host/terminal/input_decoder.h"

namespace velq_fuzz {

// Empty when every rule holds, else what broke.
inline std::string check_decoder(std::span<const std::uint8_t> data) {
  using namespace std::chrono;
  host::terminal::InputDecoder decoder;
  host::terminal::Time now{seconds(1)};
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  bool flags_pushed = false;
  while (i + 2 <= data.size()) {
    now += milliseconds(data[i]);
    const std::size_t n = std::min<std::size_t>(data[i + 1], data.size() - i - 2);
    decoder.feed(data.subspan(i + 2, n), now, out);
    i += 2 + n;
    if (!flags_pushed && decoder.probe() == host::terminal::InputDecoder::Probe::Supported) {
      decoder.set_releases_reported(true);
      flags_pushed = true;
    }
    if (const auto d = decoder.deadline(); d && *d < now) return "a deadline in the past";
  }
  // The host wakes at every deadline the decoder names: one a held key and one for a
  // sequence cut short end everything.
  for (std::size_t wake = 0; wake < host::terminal::InputDecoder::key_count + 2; ++wake) {
    const auto d = decoder.deadline();
    if (!d) break;
    if (*d > now + minutes(1)) return "a deadline too far away";
    now = std::max(now, *d);
    decoder.expire(now, out);
  }
  if (decoder.any_held()) return "a key still held after its deadlines";
  if (decoder.deadline()) return "deadlines that never end";

  // Only the keys the decoder knows, as the key table codes them.
  auto known = [](std::uint8_t make, bool e0) {
    const auto& keys = host::terminal::InputDecoder::keys;
    return std::any_of(keys.begin(), keys.end(), [&](const host::Key* k) { return k->make == make && k->e0 == e0; });
  };
  std::array<bool, 256> held{};  // index: make code, +128 for the E0 ones
  for (std::size_t k = 0; k < out.size(); ++k) {
    bool e0 = false;
    if (out[k] == 0xE0) {
      e0 = true;
      if (++k == out.size()) return "a prefix without a code";
    }
    const std::uint8_t make = out[k] & 0x7F;
    if (!known(make, e0)) return "unknown code " + std::to_string(out[k]);
    bool& h = held[make + (e0 ? 128 : 0)];
    if ((out[k] & 0x80) != 0) {
      if (!h) return "a break for a key not held: " + std::to_string(out[k]);
      h = false;
    } else {
      h = true;
    }
  }
  for (const bool h : held) {
    if (h) return "a make without its break";
  }
  return {};
}

}  // namespace velq_fuzz
