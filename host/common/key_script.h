// Key scripts, for the simulator and for show mode: "F press KEY", "F release KEY", "F bytes HH HH ...".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/time.h"

namespace host {

// The last frame a script or a run may name: the emulated clock counts time in Ticks, and the
// retraces of this frame and the two after it are the last it can hold. About 10,000 years.
inline constexpr std::uint64_t LAST_FRAME = static_cast<std::uint64_t>(pc::NEVER / pc::FRAME_TICKS - 3);

struct KeyEvent {
  std::uint64_t frame;
  std::uint8_t byte;
};

// The make code of a key name of the script, if it is one.
std::optional<std::uint8_t> key_make_code(std::string_view name);

// Parses a whole script. On a bad line returns nothing and sets `error` to a message that
// names the line and quotes what it read there (see quoted()). Frames run from 0 to LAST_FRAME.
std::optional<std::vector<KeyEvent>> parse_key_script(std::string_view text, std::string& error);

// Reads and parses the script file at `path`. On failure returns nothing and sets `error` to
// "cannot read 'PATH': WHY" or "'PATH': " and the parse error.
std::optional<std::vector<KeyEvent>> load_key_script(const std::string& path, std::string& error);

}  // namespace host
