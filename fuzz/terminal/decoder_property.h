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

// What an input did: which rule broke (empty when every rule held), the keys pressed (by their
// key table names, one entry a press or repeat), and how often Ctrl+C asked to leave.
struct DecoderOutcome {
  std::string broken;
  std::vector<std::string> presses;
  int interrupts = 0;
};

namespace detail {

// The key the decoder sends with this make code, or null.
inline const host::Key* known_key(std::uint8_t make, bool e0) {
  for (const host::Key* k : host::terminal::InputDecoder::keys) {
    if (k->make == make && k->e0 == e0) return k;
  }
  return nullptr;
}

// Feeds `data` through a decoder; the set-1 bytes it sent go to `out`.
inline std::string feed_all(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out,
                            DecoderOutcome& outcome) {
  using namespace std::chrono;
  host::terminal::InputDecoder decoder;
  host::terminal::Time now{seconds(1)};
  std::size_t i = 0;
  bool flags_pushed = false;
  while (i + 2 <= data.size()) {
    now += milliseconds(data[i]);
    const std::size_t n = std::min<std::size_t>(data[i + 1], data.size() - i - 2);
    decoder.feed(data.subspan(i + 2, n), now, out);
    outcome.interrupts += decoder.take_interrupt() ? 1 : 0;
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
  return {};
}

// Only the keys the decoder knows, as the key table codes them; a break only for a held key,
// and every key released in the end.
inline std::string check_bytes(const std::vector<std::uint8_t>& out, DecoderOutcome& outcome) {
  std::array<bool, 256> held{};  // index: make code, +128 for the E0 ones
  for (std::size_t k = 0; k < out.size(); ++k) {
    bool e0 = false;
    if (out[k] == 0xE0) {
      e0 = true;
      if (++k == out.size()) return "a prefix without a code";
    }
    const std::uint8_t make = out[k] & 0x7F;
    const host::Key* key = known_key(make, e0);
    if (key == nullptr) return "unknown code " + std::to_string(out[k]);
    bool& h = held[make + (e0 ? 128 : 0)];
    if ((out[k] & 0x80) != 0) {
      if (!h) return "a break for a key not held: " + std::to_string(out[k]);
      h = false;
    } else {
      h = true;
      outcome.presses.emplace_back(key->code);
    }
  }
  for (const bool h : held) {
    if (h) return "a make without its break";
  }
  return {};
}

}  // namespace detail

inline DecoderOutcome run_decoder(std::span<const std::uint8_t> data) {
  DecoderOutcome outcome;
  std::vector<std::uint8_t> out;
  outcome.broken = detail::feed_all(data, out, outcome);
  if (outcome.broken.empty()) outcome.broken = detail::check_bytes(out, outcome);
  return outcome;
}

}  // namespace velq_fuzz
