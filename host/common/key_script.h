// Key scripts, for the simulator and for show mode: "F press KEY", "F release KEY", "F bytes HH HH ...".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct KeyEvent {
  std::uint64_t frame;
  std::uint8_t byte;
};

// The make code of a key name of the script, if it is one.
std::optional<std::uint8_t> key_make_code(std::string_view name);

// Parses a whole script. On a bad line returns nothing and sets `error` to a message that
// names the line.
std::optional<std::vector<KeyEvent>> parse_key_script(std::string_view text, std::string& error);

}  // namespace host
