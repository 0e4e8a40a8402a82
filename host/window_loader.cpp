#include "host/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace host {

WindowModule::WindowModule() {
  // Only the module beside this executable: no search path decides what code is loaded.
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    error_ = "cannot find the executable's directory: " + ec.message();
    return;
  }
  const std::string path = (exe.parent_path() / "libvelq_window.so").string();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* why = dlerror();
    error_ = why != nullptr ? why : "cannot load " + path;
    return;
  }
  auto* available = reinterpret_cast<int (*)(char*, std::size_t)>(dlsym(handle_, "velquorinth_window_display_available"));
  auto* run = reinterpret_cast<int (*)(int (*)(pc::Host&), const RunOptions*)>(dlsym(handle_, "velquorinth_window_run"));
  if (available == nullptr || run == nullptr) {
    error_ = path + " is not a velquorinth window module";
    return;
  }
  display_available_ = available;
  run_ = run;
}

bool WindowModule::display_available(std::string& why) const {
  if (!loaded()) {
    why = error_;
    return false;
  }
  char reason[256] = {};
  if (display_available_(reason, sizeof reason) != 0) return true;
  why = reason;
  return false;
}

WindowModule::~WindowModule() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace host
