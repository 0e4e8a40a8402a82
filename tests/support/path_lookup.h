// Programs on PATH: where a bare name would be run from, and whether a tool is installed.
#pragma once
#include <optional>
#include <string>

namespace testing_support {

// The executable file a name without a '/' runs, searched on PATH as a shell does; nullopt when
// there is none.
std::optional<std::string> find_on_path(const std::string& name);

inline bool have_tool(const std::string& name) { return find_on_path(name).has_value(); }

}  // namespace testing_support
