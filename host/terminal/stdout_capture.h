// While the program runs on the terminal, what it prints to a standard output that is itself a
// terminal is held back and written once the terminal is given back: otherwise the farewell
// line would land on the alternate screen, in raw mode, and vanish with it.
#pragma once

namespace host::terminal {

class StdoutCapture {
 public:
  StdoutCapture();   // does nothing when standard output is no terminal
  ~StdoutCapture();  // writes out what was held back
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

 private:
  int saved_ = -1;
  int held_ = -1;
};

}  // namespace host::terminal
