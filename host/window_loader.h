// Finds, checks and loads the window host module. It is looked for in two places fixed relative
// to the running executable (its real path, through every symlink): beside it, as in the build
// tree, else in the install layout's module folder (bin/../lib/velquorinth). No search path and
// no working directory decide what code is loaded.
#pragma once
#include <string>

#include "host/common/run_options.h"
#include "pc/host.h"

namespace host {

class WindowModule {
 public:
  // Checks and loads the module; on failure loaded() is false and error() says in one line
  // what was looked for and why it failed.
  WindowModule();
  ~WindowModule();
  WindowModule(const WindowModule&) = delete;
  WindowModule& operator=(const WindowModule&) = delete;

  bool loaded() const { return run_ != nullptr; }
  const std::string& error() const { return error_; }
  // True when a window can be opened; else `error` says what is wrong.
  bool display_available(std::string& error) const;
  // Runs the program in a window; `run_program` runs it on a live PC shown by the window.
  int run(int (*run_program)(pc::Host&), const RunOptions& options) const {
    return run_(run_program, &options);
  }

 private:
  void load(const std::string& path);

  void* handle_ = nullptr;
  int (*display_available_)(char*, std::size_t) = nullptr;
  int (*run_)(int (*)(pc::Host&), const RunOptions*) = nullptr;
  std::string error_;
};

}  // namespace host
