// velquorinth's command line. The 1997 program reads none; these are the host's own options.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace host {

struct CommandLine {
  bool help = false;
  bool version = false;
  std::optional<std::string> play;        // show mode: the key script to play
  bool show = false;                      // show mode: the pack's own show (docs/show.keys, built in)
  std::optional<std::string> export_dir;  // write the pictures there instead of showing them
};

extern const char* const USAGE;

// On bad input (an unknown option, a value missing or empty, two of --play and --export or one
// of them twice) returns nothing and sets `error` to a one-line message.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error);

}  // namespace host
