/*
 * Holds the help text and turns the argument list into a CommandLine. Reading goes in two steps:
 * the shared option reader checks the arguments against the OPTIONS table, then one loop over its
 * result applies the rule that a run has at most one mode and fills in the matching fields. A
 * failure in either step returns nothing, with the message in `error`, so a caller never gets a
 * half-filled result. No state is kept between calls, and nothing is printed or opened here.
 */
#include "host/command_line.h"

#include "host/common/option_reader.h"

namespace host {

// Adjacent literals join into one string, so a line without its own newline escape runs into the
// next. The text is kept by hand beside OPTIONS: an option added, renamed or dropped there has to
// be changed here too.
const char* const USAGE =
    "usage: velquorinth [--show | --play SCRIPT]\n"
    "       velquorinth --export DIR\n"
    "       velquorinth --help | --version\n"
    "The art pack velquorinth 1997 on an emulated VGA: in a window where there is a display,\n"
    "else on the terminal (80x25 cells or more).\n"
    "\n"
    "Keys:\n"
    "  cursor keys, Tab, Home, End, PgUp, PgDn   move the highlight on the menu\n"
    "  Enter                                     open the entry\n"
    "  Up, Down, PgUp, PgDn, Home, End           scroll a picture taller than the screen\n"
    "  Enter or Esc                              close the picture\n"
    "  Esc on the menu                           leave\n"
    "  F11 or Alt+Enter (window)                 fullscreen on and off\n"
    "  mouse wheel, left / right button (window) Up or Down a notch, Enter (on the menu on the\n"
    "                                            highlighted entry), Esc\n"
    "  Ctrl+F5                                   save the screen as a PNG in the pictures folder\n"
    "                                            (1440x1080, 4:3 by its pixels)\n"
    "  Ctrl+Shift+F5 or Ctrl+Alt+F5 (window)     start and stop a recording (APNG) there\n"
    "  Ctrl+C, closing the window                leave, through the pack's own shut-down\n"
    "  Ctrl+Z (terminal)                         suspend to the shell; fg goes on\n"
    "\n"
    "Options:\n"
    "  --show          show mode with the pack's own show, built in: a tour of all twelve\n"
    "                  entries, about two minutes, looping; any key takes over\n"
    "  --play SCRIPT   show mode: play a key script (the simulator's format, see\n"
    "                  velquorinth-sim --help) in real time, looping, each loop from the\n"
    "                  pack's start; any key ends the show\n"
    "  --export DIR    write the menu and the twelve pictures into the folder DIR (made if\n"
    "                  its parent exists), each as LABEL.bin (binary text with SAUCE),\n"
    "                  LABEL.xb (XBin with the VGA's font and palette), LABEL.png (the whole\n"
    "                  picture), LABEL.ans (ANSI with SAUCE) and LABEL.utf8.ans (for cat in\n"
    "                  a truecolor terminal), and show nothing\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Environment:\n"
    "  VELQUORINTH_HOST=window|terminal   show the pack there, or fail\n"
    "  VELQUORINTH_PACE=display           window: one emulated frame per display refresh\n"
    "                                     (default: the VGA's own 70.087 Hz)\n"
    "  VELQUORINTH_DRAW=x-image|surface|gpu\n"
    "                                     window: what draws (default: gpu where\n"
    "                                     SDL_RENDER_DRIVER names one, else x-image on X)\n"
    "  VELQUORINTH_TRACE=FILE             window: log keys and frames with timestamps\n"
    "  VELQUORINTH_CAPTURE=raw            screenshots and recordings in the display's own\n"
    "                                     720x400 pixels, marked 27:20 (default: 1440x1080)\n"
    "  VELQUORINTH_RECORD=gif             window: recordings as GIF (default: APNG)\n"
    "  SDL_VIDEODRIVER, SDL_RENDER_DRIVER  window: SDL's video and render drivers\n"
    "  COLORTERM=truecolor|24bit          terminal: 24-bit colour (else 256 colours)\n"
    "  VELQUORINTH_TERMINAL=text|kitty|sixel\n"
    "                                     terminal: draw in text, or the VGA's own pixels\n"
    "                                     through that protocol where the terminal answers\n"
    "                                     that it has it (default: pixels where it does,\n"
    "                                     text inside tmux and everywhere else)\n"
    "\n"
    "Exit status: 18 when the pack ends normally (the length of its farewell line, as the\n"
    "1997 program returned it), 255 when the farewell cannot be written, 1 when there is\n"
    "nothing to show the pack on, 2 for a bad command line.\n";

namespace {

// clang-format off
constexpr OptionSpec OPTIONS[] = {
    {"--help",    "",             "-h"},
    {"--version", "",             ""},
    {"--play",    "a key script", ""},
    {"--export",  "a folder",     ""},
    {"--show",    "",             ""},
};
// clang-format on

// The options that say what a run does instead of showing the pack: at most one, once.
constexpr std::string_view MODES[] = {"--play", "--show", "--export"};

// A linear search of MODES, so an option listed there comes under the at-most-one rule with no
// other change. --help and --version are not in it, and the loop below lets them accompany a mode.
bool is_mode(std::string_view name) {
  for (const std::string_view m : MODES) {
    if (name == m) return true;
  }
  return false;
}

}  // namespace

// The result is built in a local and returned only after the loop has accepted each option; an
// empty option list yields the defaults, with no flag set and both optionals empty.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error) {
  const auto options = read_options(args, OPTIONS, error);
  if (!options) return std::nullopt;
  CommandLine c;
  std::string_view mode;
  for (const Option& o : *options) {
    if (is_mode(o.name)) {
      // Tested before the general clash below, which would otherwise report a repeat as "--play
      // and --play cannot be used together".
      if (o.name == mode) {
        error = std::string(mode) + " is given twice (see --help)";
        return std::nullopt;
      }
      // For --play a --export b the first pass leaves `mode` at --play; the second finds it taken
      // and names both in the order given: "--play and --export cannot be used together".
      if (!mode.empty()) {
        error = std::string(mode) + " and " + std::string(o.name) + " cannot be used together (see --help)";
        return std::nullopt;
      }
      mode = o.name;
    }
    // An option needs a branch here besides its row in OPTIONS; with the row alone it would be
    // accepted and have no effect.
    if (o.name == "--help") {
      c.help = true;
    } else if (o.name == "--version") {
      c.version = true;
    } else if (o.name == "--play") {
      // Stored as given; whether the script can be read is not checked here.
      c.play = o.value;
    } else if (o.name == "--export") {
      c.export_dir = o.value;
    } else if (o.name == "--show") {
      c.show = true;
    }
  }
  return c;
}

}  // namespace host
