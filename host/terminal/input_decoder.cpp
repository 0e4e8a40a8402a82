#include "host/terminal/input_decoder.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "host/common/key_table.h"

namespace host::terminal {

namespace {

// The keys the decoder knows; the index is the key's slot in the held table.
enum KeySlot : std::size_t {
  ESC,
  TAB,
  ENTER,
  KP_ENTER,
  HOME,
  UP,
  PGUP,
  LEFT,
  RIGHT,
  END,
  DOWN,
  PGDN,
  KP_HOME,
  KP_UP,
  KP_PGUP,
  KP_LEFT,
  KP_RIGHT,
  KP_END,
  KP_DOWN,
  KP_PGDN,
  SLOT_COUNT
};
static_assert(SLOT_COUNT == InputDecoder::key_count);

// Key codes of the kitty keyboard protocol (Unicode code points and its private-use range).
std::optional<std::size_t> slot_for_code(std::uint32_t code) {
  switch (code) {
    case 27:
      return ESC;
    case 9:
      return TAB;
    case 13:
      return ENTER;
    case 57414:
      return KP_ENTER;
    // Keypad digits carry the same scan codes as the keypad's cursor keys.
    case 57400:
    case 57424:
      return KP_END;  // KP_1, KP_END
    case 57401:
    case 57420:
      return KP_DOWN;  // KP_2, KP_DOWN
    case 57402:
    case 57422:
      return KP_PGDN;  // KP_3, KP_PAGE_DOWN
    case 57403:
    case 57417:
      return KP_LEFT;  // KP_4, KP_LEFT
    case 57405:
    case 57418:
      return KP_RIGHT;  // KP_6, KP_RIGHT
    case 57406:
    case 57423:
      return KP_HOME;  // KP_7, KP_HOME
    case 57407:
    case 57419:
      return KP_UP;  // KP_8, KP_UP
    case 57408:
    case 57421:
      return KP_PGUP;  // KP_9, KP_PAGE_UP
    default:
      return std::nullopt;
  }
}

std::optional<std::size_t> slot_for_letter(std::uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return UP;
    case 'B':
      return DOWN;
    case 'C':
      return RIGHT;
    case 'D':
      return LEFT;
    case 'H':
      return HOME;
    case 'F':
      return END;
    case 'Z':
      return TAB;  // Shift+Tab
    default:
      return std::nullopt;
  }
}

std::optional<std::size_t> slot_for_tilde(std::uint32_t number) {
  switch (number) {
    case 1:
    case 7:
      return HOME;
    case 4:
    case 8:
      return END;
    case 5:
      return PGUP;
    case 6:
      return PGDN;
    default:
      return std::nullopt;
  }
}

// One `;`-separated field of parameters, split at `:`.
struct Field {
  std::array<std::optional<std::uint32_t>, 3> parts{};
  bool valid = true;
};

std::optional<std::uint32_t> number(std::string_view s, bool& valid) {
  if (s.empty()) return std::nullopt;
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) valid = false;
  return v;
}

std::vector<Field> split_params(std::string_view p) {
  std::vector<Field> fields;
  for (;;) {
    const std::size_t semi = p.find(';');
    std::string_view f = p.substr(0, semi);
    Field field;
    for (std::size_t i = 0;; ++i) {
      const std::size_t colon = f.find(':');
      if (i < field.parts.size()) {
        field.parts[i] = number(f.substr(0, colon), field.valid);
      } else {
        field.valid = false;
      }
      if (colon == std::string_view::npos) break;
      f.remove_prefix(colon + 1);
    }
    fields.push_back(field);
    if (semi == std::string_view::npos) break;
    p.remove_prefix(semi + 1);
  }
  return fields;
}

constexpr std::size_t max_params = 48;
// A reply string longer than this is no reply of ours: the rest is dropped.
constexpr std::size_t max_string = 256;

// A hold without a release ends only after a tap's minimum hold (see expire()).
static_assert(InputDecoder::synthetic_hold > InputDecoder::minimum_hold &&
              InputDecoder::reported_hold_limit > InputDecoder::minimum_hold);

// The protocol's modifiers field is 1 + a bit set: shift 1, alt 2, ctrl 4, super 8, hyper 16,
// meta 32, caps lock 64, num lock 128. Ctrl with nothing else but the locks.
bool ctrl_alone(std::uint32_t field) {
  if (field == 0) return false;
  return ((field - 1) & ~std::uint32_t{64 | 128}) == 4;
}

}  // namespace

void InputDecoder::feed(std::span<const std::uint8_t> bytes, Time now, std::vector<std::uint8_t>& out) {
  expire(now, out);
  for (const std::uint8_t b : bytes) byte(b, now, out);
}

void InputDecoder::byte(std::uint8_t b, Time now, std::vector<std::uint8_t>& out) {
  switch (state_) {
    case State::Ground:
      if (b == 0x1B) {
        state_ = State::Escape;
        sequence_start_ = now;
      } else if (b == 0x09) {
        key_event(TAB, Event::Press, now, out);
      } else if (b == 0x0D || b == 0x0A) {
        key_event(ENTER, Event::Press, now, out);
      } else if (b == 0x03) {
        interrupt_ = true;  // Ctrl+C without the keyboard protocol
      } else if (b == 0x1A) {
        suspend_ = true;  // Ctrl+Z
      }
      // Anything else (text, other controls) is no key the program reads.
      return;
    case State::Escape:
      if (b == '[') {
        state_ = State::Csi;
        params_.clear();
        sequence_broken_ = false;
      } else if (b == 'O') {
        state_ = State::Ss3;
      } else if ((b == '_' || b == 'P' || b == ']') && probe_ == Probe::Waiting) {
        // A reply carried in a string (the graphics query's); after the probe these are Alt
        // with a key, as below.
        state_ = State::String;
        string_kind_ = static_cast<char>(b);
        string_.clear();
      } else if (b == 0x1B) {
        key_event(ESC, Event::Press, now, out);  // Esc, then the start of something new
        sequence_start_ = now;
      } else {
        state_ = State::Ground;  // Alt with a key: not one of ours
      }
      return;
    case State::Csi:
      if (b >= 0x30 && b <= 0x3F) {
        if (params_.size() < max_params) {
          params_.push_back(static_cast<char>(b));
        } else {
          sequence_broken_ = true;
        }
      } else if (b >= 0x20 && b <= 0x2F) {
        sequence_broken_ = true;  // intermediates: nothing a key or a reply of ours uses
      } else if (b >= 0x40 && b <= 0x7E) {
        state_ = State::Ground;
        if (!sequence_broken_) dispatch_csi(b, now, out);
      } else {
        // A control byte cuts the sequence short and counts on its own.
        state_ = State::Ground;
        byte(b, now, out);
      }
      return;
    case State::String:
      if (b == 0x1B) {
        state_ = State::StringEscape;
      } else if (b == 0x07 || b == 0x9C) {
        state_ = State::Ground;  // BEL ends an OSC string in common use, ST in its 8-bit form
        dispatch_string();
      } else if (string_.size() < max_string) {
        string_.push_back(static_cast<char>(b));
      }
      return;
    case State::StringEscape:
      if (b == '\\') {
        state_ = State::Ground;
        dispatch_string();
      } else {
        // An Esc that is no terminator ends the string unread and starts something new.
        state_ = State::Escape;
        sequence_start_ = now;
        byte(b, now, out);
      }
      return;
    case State::Ss3:
      state_ = State::Ground;
      if (b >= 0x40 && b <= 0x7E) {
        key_event(slot_for_letter(b), Event::Press, now, out);
      } else {
        byte(b, now, out);
      }
      return;
  }
}

void InputDecoder::dispatch_csi(std::uint8_t final_byte, Time now, std::vector<std::uint8_t>& out) {
  std::string_view p = params_;
  const char marker = p.empty() ? '\0' : p.front();
  if (marker == '?' || marker == '>' || marker == '<' || marker == '=') {
    p.remove_prefix(1);
    if (marker != '?') return;
    if (final_byte == 'u') {
      flags_reply_seen_ = true;  // CSI ? flags u: the keyboard protocol answered
    } else if (final_byte == 'c' && probe_ == Probe::Waiting) {
      probe_ = flags_reply_seen_ ? Probe::Supported : Probe::Unsupported;  // the DA1 reply
      graphics_.sixel = da1_has_sixel(params_);
    }
    return;
  }
  if (p.find_first_of("<=>?") != std::string_view::npos) return;

  if (final_byte == 't') {  // a size report in pixels, answering the probe
    if (const auto size = pixel_size_report(p)) {
      if (size->kind == 6) {
        graphics_.cell_width = size->width;
        graphics_.cell_height = size->height;
      } else {
        text_area_ = {size->width, size->height};
      }
    }
    return;
  }

  const std::vector<Field> fields = split_params(p);
  for (const Field& f : fields) {
    if (!f.valid) return;
  }
  // The second field is modifiers:event. Modifiers (lock bits included) do not change which
  // key it is: Shift+Down is still the Down key.
  Event event = Event::Press;
  if (fields.size() >= 2 && fields[1].parts[1]) {
    switch (*fields[1].parts[1]) {
      case 1:
        event = Event::Press;
        break;
      case 2:
        event = Event::Repeat;
        break;
      case 3:
        event = Event::Release;
        break;
      default:
        return;
    }
  }
  const std::optional<std::uint32_t> first = fields[0].parts[0];

  if (final_byte == 'u') {
    if (first == std::uint32_t{'c'} && event == Event::Press && fields.size() >= 2 && fields[1].parts[0] &&
        ctrl_alone(*fields[1].parts[0])) {
      interrupt_ = true;
      return;
    }
    if (first == std::uint32_t{'z'} && event == Event::Press && fields.size() >= 2 && fields[1].parts[0] &&
        ctrl_alone(*fields[1].parts[0])) {
      suspend_ = true;
      return;
    }
    if (first) key_event(slot_for_code(*first), event, now, out);
  } else if (final_byte == '~') {
    if (first == std::uint32_t{15} && event == Event::Press && fields.size() >= 2 && fields[1].parts[0] &&
        ctrl_alone(*fields[1].parts[0])) {
      screenshot_ = true;  // Ctrl+F5, in the usual encoding and the protocol's alike
      return;
    }
    if (first) key_event(slot_for_tilde(*first), event, now, out);
  } else if (final_byte == 'O' && p.empty()) {
    release_all(out);  // focus moved away: no release would reach us
  } else if (final_byte != 'I') {
    // Letters: bare, or with 1 as the key number when modifiers or an event follow.
    if (first && *first != 1) return;
    key_event(slot_for_letter(final_byte), event, now, out);
  }
}

void InputDecoder::dispatch_string() {
  if (string_kind_ == '_' && !string_.empty() && string_[0] == 'G' &&
      kitty_reply_ok(std::string_view(string_).substr(1), KITTY_QUERY_ID))
    graphics_.kitty_graphics = true;
}

void InputDecoder::key_event(std::optional<std::size_t> key, Event event, Time now,
                             std::vector<std::uint8_t>& out) {
  if (!key) return;
  std::optional<Time>& held = held_until_[*key];
  const auto tap_key = static_cast<std::uint16_t>(*key);
  if (event == Event::Release) {
    if (!held) return;
    if (!taps_.release(tap_key, now)) return;  // a tap: expire() sends the break when it is due
    append_set1(out, *keys[*key], false);
    held.reset();
    return;
  }
  // A press of a held key is a repeat: on a PC keyboard that is another make code.
  append_set1(out, *keys[*key], true);
  taps_.press(tap_key, now);
  held = now + (releases_reported_ ? std::chrono::milliseconds(reported_hold_limit) : synthetic_hold);
}

void InputDecoder::expire(Time now, std::vector<std::uint8_t>& out) {
  if (state_ != State::Ground && now - sequence_start_ >= esc_timeout) {
    const bool lone_esc = state_ == State::Escape;
    state_ = State::Ground;
    if (lone_esc) key_event(ESC, Event::Press, now, out);
  }
  // Taps down long enough now, and keys whose hold ran out without a release: their breaks go
  // out in slot order.
  due_.clear();
  taps_.take_due(now, due_);
  for (std::size_t k = 0; k < key_count; ++k) {
    if (!held_until_[k]) continue;
    const auto tap_key = static_cast<std::uint16_t>(k);
    const bool tap_due = std::find(due_.begin(), due_.end(), tap_key) != due_.end();
    if (!tap_due && *held_until_[k] > now) continue;
    // The hold ran out: the key was down longer than the minimum hold, so the tap rule lets it
    // go at once.
    if (!tap_due) taps_.release(tap_key, now);
    append_set1(out, *keys[k], false);
    held_until_[k].reset();
  }
}

std::optional<Time> InputDecoder::deadline() const {
  std::optional<Time> d;
  if (state_ != State::Ground) d = sequence_start_ + esc_timeout;
  for (const auto& h : held_until_) {
    if (h && (!d || *h < *d)) d = *h;
  }
  if (const auto tap = taps_.deadline(); tap && (!d || *tap < *d)) d = tap;
  return d;
}

void InputDecoder::release_all(std::vector<std::uint8_t>& out) {
  for (std::size_t k = 0; k < key_count; ++k) {
    if (held_until_[k]) append_set1(out, *keys[k], false);
    held_until_[k].reset();
  }
  taps_.clear();
}

bool InputDecoder::any_held() const {
  return std::any_of(held_until_.begin(), held_until_.end(), [](const auto& h) { return h.has_value(); });
}

}  // namespace host::terminal
