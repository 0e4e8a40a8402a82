/*
 * Turns the command line into Options. read_options() matches the arguments against the OPTIONS
 * table, and parse_options() then converts the values one by one, stopping at the first bad one
 * with a message that quotes it. The small parsers above it return only true or false and leave
 * the wording to the caller. Only the form of a value is judged here: no path is opened or looked
 * up, which is left to the code that uses the options.
 */
#include "host/sim/sim_options.h"

#include <charconv>

#include "host/common/key_script.h"
#include "host/common/option_reader.h"
#include "host/common/quote.h"

namespace sim {

// The defaults and limits are written out by hand, so they have to be changed together with the
// initial values in Options and the checks in parse_options().
const char* const usage_text =
    "usage: velquorinth-sim [--keys FILE] [--frames N] [--trace FILE] [--dump F:FILE]...\n"
    "                       [--png F:FILE]... [--record FROM-TO:FILE]... [--start-attr HH]\n"
    "                       [--start-mode M] [--aspect raw|4:3]\n"
    "Runs velquorinth on an emulated PC with a virtual 70.087 Hz frame clock.\n"
    "  --keys FILE       key script: 'F press KEY', 'F release KEY', 'F bytes HH ...' a line;\n"
    "                    KEY is esc tab enter home up pgup left right end down pgdn\n"
    "  --frames N        stop after frame N if the program has not ended (default 100000,\n"
    "                    at most 22824479180533, what the clock can count); the exit\n"
    "                    status is then 124\n"
    "  --trace FILE      write every port access, software interrupt and the exit, by frame\n"
    "  --dump F:FILE     write the 4000 bytes of text memory that frame F shows\n"
    "  --png F:FILE      write frame F as the display shows it, 720x400\n"
    "  --record FROM-TO:FILE\n"
    "                    write frames FROM to TO as an animated PNG at the 70.087 Hz frame\n"
    "                    clock, each frame the area that changed; it ends with the run (a\n"
    "                    range that begins after the run's end holds its last frame once);\n"
    "                    FILE.gif: an animated GIF, to the hundredth of a second, at most\n"
    "                    50 frames a second\n"
    "  --aspect 4:3      write --png and --record frames 1440x1080, 4:3 by their pixels\n"
    "                    (columns doubled, rows stretched by coverage); the default, raw,\n"
    "                    keeps the display's 720x400 with the pHYs chunk saying 27:20\n"
    "  --start-attr HH   attribute of the screen the program starts on (default 07)\n"
    "  --start-mode M    video mode active when the program starts (default 3)\n"
    "  --help            show this text\n"
    "Each output is written beside its file and put in its place when the run is complete;\n"
    "a run that fails, or is ended by a signal, leaves every file as it was. Two outputs\n"
    "on one file, or an output on the key script or on what standard output or error is\n"
    "(a file, a pipe or a terminal, also as /dev/stdout or /dev/fd/1), are refused with\n"
    "status 2 (a device or pipe, such as /dev/null, may take several outputs).\n"
    "Exit status: the program's; 124 when it had not ended after frame N; 2 for a bad\n"
    "command line or key script, or an output that cannot be written.\n";

// The text is a plain literal and cannot take the number from the constant. If LAST_FRAME changes,
// the build stops here, and both this number and the one in the text need editing.
static_assert(host::LAST_FRAME == 22824479180533, "the --help text names the last frame");

namespace {

template <typename T>
bool parse_number(const std::string& s, T& out, int base) {
  // An empty string is refused up front, which also covers a missing number, as in ":FILE" or
  // "-20:FILE".
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  // The whole string has to be used up: "12x" stops at the x and is refused, though `out` then
  // already holds 12. A number too large for T is refused through `ec`. from_chars() takes no
  // leading space or plus sign, nor a 0x prefix in base 16.
  return ec == std::errc() && end == s.data() + s.size();
}

bool parse_frame_file(const std::string& value, FrameFile& out) {
  // The first colon divides the value, so a path may contain more of them: "5:a:b" is frame 5 and
  // the path "a:b". "5:" has no path and is refused.
  const auto colon = value.find(':');
  if (colon == std::string::npos || colon + 1 >= value.size()) return false;
  if (!parse_number(value.substr(0, colon), out.frame, 10)) return false;
  out.path = value.substr(colon + 1);
  return true;
}

bool parse_recording(const std::string& value, Recording& out) {
  const auto colon = value.find(':');
  if (colon == std::string::npos || colon + 1 >= value.size()) return false;
  // The dash is looked for only before the colon, so one in the path does no harm:
  // "10-20:my-run.gif" gives 10, 20 and "my-run.gif". "10-20-30:x" fails, because "20-30" is no
  // number.
  const std::string range = value.substr(0, colon);
  const auto dash = range.find('-');
  if (dash == std::string::npos) return false;
  if (!parse_number(range.substr(0, dash), out.from, 10) || !parse_number(range.substr(dash + 1), out.to, 10))
    return false;
  out.path = value.substr(colon + 1);
  // Equal ends are allowed and mean a single frame. Checking only TO against the limit is enough,
  // as FROM is no larger; the bound also leaves room for the `to + 1` that ends a recording.
  return out.from <= out.to && out.to <= host::LAST_FRAME;
}

// clang-format off
constexpr host::OptionSpec OPTIONS[] = {
    {"--help",       "",                  "-h"},
    {"--keys",       "a key script",      ""},
    {"--frames",     "a number of frames", ""},
    {"--trace",      "a file",            ""},
    {"--dump",       "FRAME:FILE",        ""},
    {"--png",        "FRAME:FILE",        ""},
    {"--record",     "FROM-TO:FILE",      ""},
    {"--start-attr", "a hex attribute",   ""},
    {"--start-mode", "a video mode",      ""},
    {"--aspect",     "raw or 4:3",        ""},
};
// clang-format on

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  const auto options = host::read_options(args, OPTIONS, error);
  if (!options) return std::nullopt;
  Options o;
  // A bad value returns at once and the partly filled Options is dropped. --help only sets a flag
  // and the loop goes on, so a bad value after it is still reported as an error.
  for (const host::Option& option : *options) {
    const std::string name(option.name);
    const std::string& value = option.value;
    if (name == "--help") {
      o.help = true;
    } else if (name == "--keys") {
      o.keys = value;
    } else if (name == "--trace") {
      o.trace = value;
    } else if (name == "--frames") {
      // Zero is refused as well as anything past the last frame the clock can count.
      if (!parse_number(value, o.frames, 10) || o.frames == 0 || o.frames > host::LAST_FRAME) {
        error = "--frames needs a whole number of frames from 1 to " + std::to_string(host::LAST_FRAME) +
                ", not " + host::quoted(value);
        return std::nullopt;
      }
    } else if (name == "--dump" || name == "--png") {
      // The frame number is not held to LAST_FRAME here: one beyond the run's end is simply
      // written from the last frame shown.
      FrameFile ff;
      if (!parse_frame_file(value, ff)) {
        error = name + " needs FRAME:FILE, not " + host::quoted(value);
        return std::nullopt;
      }
      (name == "--dump" ? o.dumps : o.pngs).push_back(ff);
    } else if (name == "--record") {
      Recording r;
      if (!parse_recording(value, r)) {
        error = "--record needs FROM-TO:FILE with FROM no later than TO, TO at most " +
                std::to_string(host::LAST_FRAME) + ", not " + host::quoted(value);
        return std::nullopt;
      }
      o.records.push_back(r);
    } else if (name == "--aspect") {
      if (value != "raw" && value != "4:3") {
        error = "--aspect needs raw or 4:3, not " + host::quoted(value);
        return std::nullopt;
      }
      o.four_three = value == "4:3";
    } else if (name == "--start-attr") {
      unsigned v = 0;
      // At most two hex digits keep the value within 255, so the cast below loses nothing: "1F"
      // gives 31 and "7" gives 7, while "100" is too long.
      if (value.size() > 2 || !parse_number(value, v, 16)) {
        error = "--start-attr needs a hex attribute 00 to ff, not " + host::quoted(value);
        return std::nullopt;
      }
      o.start_attr = static_cast<std::uint8_t>(v);
    } else if (name == "--start-mode") {
      unsigned v = 0;
      // A lower-case 0x chooses base 16, so "0x13" is mode 19 and "13" is mode 13. "0x" alone
      // leaves an empty string, which parse_number() refuses.
      bool ok = value.rfind("0x", 0) == 0 ? parse_number(value.substr(2), v, 16) : parse_number(value, v, 10);
      if (!ok || v > 0x7F) {
        error = "--start-mode needs a video mode 0 to 127, not " + host::quoted(value);
        return std::nullopt;
      }
      o.start_mode = static_cast<std::uint8_t>(v);
    }
  }
  return o;
}

}  // namespace sim
