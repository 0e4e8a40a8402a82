/*
 * Turns a text script into a flat list of bytes, each with its frame, in frame order. Each line is
 * cut at its first '#', split into words and read as a frame, a verb and the verb's arguments. The
 * first bad line ends the parse, and load_key_script() puts the path in front of that message.
 */
#include "host/common/key_script.h"

#include <array>
#include <charconv>

#include "files/read_file.h"
#include "host/common/key_table.h"
#include "host/common/quote.h"

namespace host {

namespace {

// The script's names for the keys the program reads, in the order of PROGRAM_KEYS.
constexpr std::array<std::string_view, PROGRAM_KEYS.size()> key_names = {
    "esc", "tab", "enter", "home", "up", "pgup", "left", "right", "end", "down", "pgdn",
};

// The words are views into `line`, so they last only as long as the text behind it.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool parse_hex_byte(std::string_view word, std::uint8_t& out) {
  // Two digits at most keep the value within 0xFF, so the cast below loses nothing; "0x1C" is
  // refused for its length and "1G" because parsing stops before its end.
  if (word.empty() || word.size() > 2) return false;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  out = static_cast<std::uint8_t>(value);
  return true;
}

}  // namespace

std::optional<std::uint8_t> key_make_code(std::string_view name) {
  for (std::size_t i = 0; i < key_names.size(); ++i)
    if (key_names[i] == name) return PROGRAM_KEYS[i]->make;  // the make code alone, without a prefix
  return std::nullopt;
}

std::optional<std::vector<KeyEvent>> parse_key_script(std::string_view text, std::string& error) {
  std::vector<KeyEvent> events;
  std::uint64_t last_frame = 0;
  std::size_t line_number = 0;
  std::size_t pos = 0;
  // A last line without a newline sets pos one past the size, which ends the loop; text ending in
  // a newline gives one more empty line, which is skipped.
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++line_number;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const auto words = split_words(line);
    if (words.empty()) continue;

    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(line_number) + ": " + what;
      return std::nullopt;
    };
    std::uint64_t frame = 0;
    const auto w0 = words[0];
    const auto [end, ec] = std::from_chars(w0.data(), w0.data() + w0.size(), frame, 10);
    // from_chars reads past all the digits even when the number overflows, so
    // 99999999999999999999999 is told apart from 12x and gets the message about the last frame.
    const bool digits = end == w0.data() + w0.size();
    if (digits && (ec == std::errc::result_out_of_range || (ec == std::errc() && frame > LAST_FRAME)))
      return fail("frame " + quoted(w0) + " is past the last frame the emulated clock can count (" +
                  std::to_string(LAST_FRAME) + ")");
    if (ec != std::errc() || !digits) return fail("expected a frame number, found " + quoted(w0));
    // Equal frames are allowed, so several lines can share one frame; ShowPlayer relies on this
    // order.
    if (frame < last_frame)
      return fail("frame " + std::to_string(frame) + " comes after frame " + std::to_string(last_frame));
    if (words.size() < 2) return fail("expected press, release or bytes after the frame");

    const auto verb = words[1];
    if (verb == "press" || verb == "release") {
      if (words.size() != 3) return fail("expected one key name after " + quoted(verb));
      const auto code = key_make_code(words[2]);
      if (!code)
        return fail("unknown key " + quoted(words[2]) +
                    " (keys: esc tab enter home up pgup left right end down pgdn)");
      // Setting the high bit makes the break code: "release up" gives 0x48 | 0x80 = 0xC8.
      events.push_back({frame, static_cast<std::uint8_t>(verb == "press" ? *code : *code | 0x80)});
    } else if (verb == "bytes") {
      if (words.size() < 3) return fail("expected hex bytes after 'bytes'");
      for (std::size_t i = 2; i < words.size(); ++i) {
        std::uint8_t b = 0;
        if (!parse_hex_byte(words[i], b)) return fail(quoted(words[i]) + " is not a hex byte");
        events.push_back({frame, b});
      }
    } else {
      return fail("unknown event " + quoted(verb) + " (press, release or bytes)");
    }
    last_frame = frame;
  }
  // A script of blank lines and comments alone parses to an empty list, which is no error here,
  // though ShowPlayer's constructor throws on it.
  return events;
}

std::optional<std::vector<KeyEvent>> load_key_script(const std::string& path, std::string& error) {
  std::string why;
  const auto text = files::read_whole_file(path, why);
  if (!text) {
    error = "cannot read " + quoted(path) + ": " + why;
    return std::nullopt;
  }
  auto events = parse_key_script(*text, error);
  if (!events) error = quoted(path) + ": " + error;
  return events;
}

}  // namespace host
