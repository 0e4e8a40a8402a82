#include "host/command_line.h"

#include "host/common/quote.h"

namespace host {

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
    "  Ctrl+F5                                   save the screen as a PNG in the pictures folder\n"
    "                                            (1440x1080, 4:3 by its pixels)\n"
    "  Ctrl+Shift+F5 or Ctrl+Alt+F5 (window)     start and stop a recording (APNG) there\n"
    "  Ctrl+C, closing the window                leave, through the pack's own shut-down\n"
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
    "  VELQUORINTH_TRACE=FILE             window: log keys and frames with timestamps\n"
    "  VELQUORINTH_CAPTURE=raw            screenshots and recordings in the display's own\n"
    "                                     720x400 pixels, marked 27:20 (default: 1440x1080)\n"
    "  VELQUORINTH_RECORD=gif             window: recordings as GIF (default: APNG)\n"
    "  SDL_VIDEODRIVER, SDL_RENDER_DRIVER  window: SDL's video and render drivers\n"
    "  COLORTERM=truecolor|24bit          terminal: 24-bit colour (else 256 colours)\n"
    "\n"
    "Exit status: 18 when the pack ends normally (the length of its farewell line, as the\n"
    "1997 program returned it), 255 when the farewell cannot be written, 1 when there is\n"
    "nothing to show the pack on, 2 for a bad command line.\n";

namespace {

// The value of option `name` at args[i], given as "NAME VALUE" or "NAME=VALUE"; nothing (with
// `error` set) when it is missing or empty. `what` says what the value is, for the message.
std::optional<std::string> option_value(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
                                        const char* what, std::string& error) {
  const std::string& a = args[i];
  std::string value;
  if (a == name) {
    if (i + 1 < args.size()) value = args[++i];
  } else {
    value = a.substr(name.size() + 1);
  }
  if (value.empty()) {
    error = name + " needs " + what;
    return std::nullopt;
  }
  return value;
}

bool is_option(const std::string& a, const std::string& name) { return a == name || a.rfind(name + "=", 0) == 0; }

}  // namespace

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error) {
  CommandLine c;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      c.help = true;
    } else if (a == "--version") {
      c.version = true;
    } else if (is_option(a, "--play")) {
      c.play = option_value(args, i, "--play", "a key script", error);
      if (!c.play) return std::nullopt;
    } else if (a == "--show") {
      c.show = true;
    } else if (is_option(a, "--export")) {
      c.export_dir = option_value(args, i, "--export", "a folder", error);
      if (!c.export_dir) return std::nullopt;
    } else {
      error = "unknown option " + quoted(a) + " (see --help)";
      return std::nullopt;
    }
  }
  if (c.show && c.play) {
    error = "--show plays the pack's own show: give it or --play, not both";
    return std::nullopt;
  }
  return c;
}

}  // namespace host
