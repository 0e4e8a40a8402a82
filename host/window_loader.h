// Finds and loads the window host module that lies next to the executable.
#pragma once
#include <string>

#include "host/common/run_options.h"
#include "pc/host.h"

namespace host {

class WindowModule {
 public:
  // Loads libvelq_window.so from the directory of the running executable; on failure
  // loaded() is false and error() says why.
  WindowModule();
  ~WindowModule();
  WindowModule(const WindowModule&) = delete;
  WindowModule& operator=(const WindowModule&) = delete;

  bool loaded() const { return run_ != nullptr; }
  const std::string& error() const { return error_; }
  // True when a window can be opened; else `why` says what is wrong.
  bool display_available(std::string& why) const;
  // Runs the program in a window; `run_program` runs it on a live PC shown by the window.
  int run(int (*run_program)(pc::Host&), const RunOptions& options) const { return run_(run_program, &options); }

 private:
  void* handle_ = nullptr;
  int (*display_available_)(char*, std::size_t) = nullptr;
  int (*run_)(int (*)(pc::Host&), const RunOptions*) = nullptr;
  std::string error_;
};

}  // namespace host
