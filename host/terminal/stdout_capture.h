// While the program runs on the terminal, what it prints to a standard output that is itself a
// terminal is held back and written once the terminal is given back: otherwise the farewell
// line would land on the alternate screen, in raw mode, and vanish with it.
#pragma once
#include <string>

namespace host::terminal {

class StdoutCapture {
 public:
  StdoutCapture();   // does nothing when standard output is no terminal
  ~StdoutCapture();  // gives back what give_back() did not
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Puts standard output back and writes out what was held back; false, with the reason in
  // `error`, when that write failed (the terminal went away meanwhile). Once only.
  bool give_back(std::string& error);

 private:
  int saved_ = -1;
  int held_ = -1;
};

}  // namespace host::terminal
