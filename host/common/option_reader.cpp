/*
 * Reads arguments left to right and stops at the first error. The table entry's value text decides
 * whether a name is a flag or takes a value. Returned names are views of the table's text, which
 * must outlive them.
 */
#include "host/common/option_reader.h"

#include "host/common/quote.h"

namespace host {

namespace {

const OptionSpec* find(std::string_view name, std::span<const OptionSpec> specs) {
  for (const OptionSpec& s : specs) {
    if (name == s.name || (!s.alias.empty() && name == s.alias)) return &s;
  }
  return nullptr;
}

}  // namespace

std::optional<std::vector<Option>> read_options(const std::vector<std::string>& args,
                                                std::span<const OptionSpec> specs, std::string& error) {
  std::vector<Option> out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string_view name = a;
    std::optional<std::string> value;
    // Only the first '=' splits, and only after "--": "--keys=a=b" gives the name "--keys" and the
    // value "a=b".
    if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = std::string_view(a).substr(0, eq);
      value = a.substr(eq + 1);
    }
    const OptionSpec* spec = find(name, specs);
    if (spec == nullptr) {
      error = "unknown option " + quoted(a) + " (see --help)";
      return std::nullopt;
    }
    if (spec->value.empty()) {
      if (value) {
        error = std::string(spec->name) + " takes no value";
        return std::nullopt;
      }
      out.push_back({spec->name, {}});
      continue;
    }
    // The next argument is taken whatever it looks like, even another option's name.
    if (!value && i + 1 < args.size()) value = args[++i];
    if (!value || value->empty()) {
      error = std::string(spec->name) + " needs " + std::string(spec->value);
      return std::nullopt;
    }
    out.push_back({spec->name, std::move(*value)});
  }
  return out;
}

}  // namespace host
