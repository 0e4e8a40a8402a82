// Checks a window module file before it is loaded: a regular file, a whole ELF shared object
// for this machine (a truncated one would fault inside the dynamic loader), marked with the
// version this executable expects (host/common/window_module_version.h). Nothing in the file
// runs before it passes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Nothing when `path` may be loaded; else what is wrong with it, e.g. "is truncated (4096 bytes,
// its contents need 1310720)" or "is not a velquorinth window module".
std::optional<std::string> check_window_module(const std::string& path, std::string_view expected_version);

}  // namespace host
