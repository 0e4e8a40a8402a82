// The hosts' command lines: long options, each a flag alone or an option with a value given as
// "NAME VALUE" or "NAME=VALUE", read against a table. One wording for every error: an unknown
// option, a value missing or empty ("--keys needs a key script"), a value given to a flag.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct OptionSpec {
  std::string_view name;   // "--keys"
  std::string_view value;  // what the value is, for the message ("a key script"); empty: a flag
  std::string_view alias;  // another spelling ("-h"), or empty
};

struct Option {
  std::string_view name;  // the option's main name (from its OptionSpec), whichever spelling was used
  std::string value;      // empty for a flag
};

// `args` as options of `specs`, in the order given. On bad input returns nothing and sets
// `error` to one line (what was read quoted).
std::optional<std::vector<Option>> read_options(const std::vector<std::string>& args,
                                                std::span<const OptionSpec> specs, std::string& error);

}  // namespace host
