#include "host/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "host/common/quote.h"
#include "host/common/window_module_version.h"
#include "host/window_module_check.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr const char* MODULE_NAME = "libvelq_window.so";

std::string shown(const std::string& path) { return quoted(path, 1024); }

// Where the module may be, in the order tried, for an executable at `executable`.
std::vector<std::string> window_module_places(const std::string& executable) {
  const fs::path dir = fs::path(executable).parent_path();
  // VELQ_MODULE_DIR: the module folder relative to the folder of the installed executable.
  return {(dir / MODULE_NAME).string(), (dir / VELQ_MODULE_DIR / MODULE_NAME).lexically_normal().string()};
}

}  // namespace

WindowModule::WindowModule() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);  // the kernel's resolved path
  if (ec) {
    error_ = "cannot find the executable's own folder (/proc/self/exe): " + ec.message();
    return;
  }
  const auto places = window_module_places(exe.string());
  for (const auto& place : places) {
    if (fs::symlink_status(place, ec).type() == fs::file_type::not_found) continue;
    load(place);
    return;
  }
  error_ = "no window module at " + shown(places[1]) + " or " + shown(places[0]);
}

void WindowModule::load(const std::string& path) {
  if (const auto wrong = check_window_module(path, VELQ_WINDOW_MODULE_VERSION)) {
    error_ = "the window module " + shown(path) + " " + *wrong;
    return;
  }
  // Never unmapped, even when its display check fails and the pack goes to the terminal: SDL
  // and Xlib keep state after a failed start, and the memory their globals still point to
  // would read as leaked to a leak checker once they were gone.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ =
        "the window module " + shown(path) + " does not load: " + (why != nullptr ? why : "unknown error");
    return;
  }
  auto* available =
      reinterpret_cast<int (*)(char*, std::size_t)>(dlsym(handle_, "velquorinth_window_display_available"));
  auto* run = reinterpret_cast<int (*)(int (*)(pc::Host&), const RunOptions*)>(
      dlsym(handle_, "velquorinth_window_run"));
  if (available == nullptr || run == nullptr) {
    error_ = "the window module " + shown(path) + " lacks its entry points";
    return;
  }
  display_available_ = available;
  run_ = run;
}

bool WindowModule::display_available(std::string& error) const {
  if (!loaded()) {
    error = error_;
    return false;
  }
  char message[256] = {};
  if (display_available_(message, sizeof message) != 0) return true;
  error = message;
  return false;
}

WindowModule::~WindowModule() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace host
