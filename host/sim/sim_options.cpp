#include "host/sim/sim_options.h"

#include <charconv>

#include "host/common/key_script.h"
#include "host/common/quote.h"

namespace sim {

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
    "                    clock, each frame the area that changed; FILE.gif: an animated\n"
    "                    GIF, to the hundredth of a second, at most 50 frames a second\n"
    "  --aspect 4:3      write --png and --record frames 1440x1080, 4:3 by their pixels\n"
    "                    (columns doubled, rows stretched by coverage); the default, raw,\n"
    "                    keeps the display's 720x400 with the pHYs chunk saying 27:20\n"
    "  --start-attr HH   attribute of the screen the program starts on (default 07)\n"
    "  --start-mode M    video mode active when the program starts (default 3)\n"
    "  --help            show this text\n"
    "Each output is written beside its file and put in its place when the run is complete;\n"
    "a run that fails leaves every file as it was. Two outputs on one file, or an output\n"
    "on the key script or on the file standard output or error goes to, are refused (a\n"
    "device or pipe, such as /dev/null, may take several).\n"
    "Exit status: the program's; 124 when it had not ended after frame N; 2 for a bad\n"
    "command line or key script, or an output that cannot be written.\n";

static_assert(host::LAST_FRAME == 22824479180533, "the --help text names the last frame");

namespace {

template <typename T>
bool parse_number(const std::string& s, T& out, int base) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  return ec == std::errc() && end == s.data() + s.size();
}

bool parse_frame_file(const std::string& value, FrameFile& out) {
  const auto colon = value.find(':');
  if (colon == std::string::npos || colon + 1 >= value.size()) return false;
  if (!parse_number(value.substr(0, colon), out.frame, 10)) return false;
  out.path = value.substr(colon + 1);
  return true;
}

bool parse_recording(const std::string& value, Recording& out) {
  const auto colon = value.find(':');
  if (colon == std::string::npos || colon + 1 >= value.size()) return false;
  const std::string range = value.substr(0, colon);
  const auto dash = range.find('-');
  if (dash == std::string::npos) return false;
  if (!parse_number(range.substr(0, dash), out.from, 10) || !parse_number(range.substr(dash + 1), out.to, 10))
    return false;
  out.path = value.substr(colon + 1);
  return out.from <= out.to && out.to <= host::LAST_FRAME;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    std::string name = a, value;
    bool has_value = false;
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      has_value = true;
    }
    static const char* const with_value[] = {"--keys", "--frames", "--trace", "--dump",
                                             "--png", "--record", "--start-attr", "--start-mode", "--aspect"};
    bool known = false;
    for (const char* n : with_value) known = known || name == n;
    if (!known) {
      error = "unknown option " + host::quoted(a) + " (see --help)";
      return std::nullopt;
    }
    if (!has_value) {
      if (i + 1 >= args.size()) {
        error = "option " + name + " needs a value";
        return std::nullopt;
      }
      value = args[++i];
    }
    if (name == "--keys") {
      o.keys = value;
    } else if (name == "--trace") {
      o.trace = value;
    } else if (name == "--frames") {
      if (!parse_number(value, o.frames, 10) || o.frames == 0 || o.frames > host::LAST_FRAME) {
        error = "--frames needs a whole number of frames from 1 to " + std::to_string(host::LAST_FRAME) +
                ", not " + host::quoted(value);
        return std::nullopt;
      }
    } else if (name == "--dump" || name == "--png") {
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
      if (value.size() > 2 || !parse_number(value, v, 16)) {
        error = "--start-attr needs a hex attribute 00 to ff, not " + host::quoted(value);
        return std::nullopt;
      }
      o.start_attr = static_cast<std::uint8_t>(v);
    } else if (name == "--start-mode") {
      unsigned v = 0;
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
