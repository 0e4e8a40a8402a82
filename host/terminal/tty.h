// The controlling terminal in raw mode, given back as it was on every way out: destruction,
// exit(), and crash signals (which restore, then re-raise).
#pragma once
#include <string_view>
#include <utility>

namespace host::terminal {

class Tty {
 public:
  // True when /dev/tty can be opened.
  static bool available();

  // Opens /dev/tty, switches it to raw mode (no echo, no signals from keys: Ctrl+C is a key),
  // enters the alternate screen, hides the cursor. Throws std::runtime_error on failure.
  Tty();
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int fd() const { return fd_; }
  // Writes everything, retrying short writes; false when the terminal is gone.
  bool write_all(std::string_view bytes);
  // Size in cells (columns, rows); (0, 0) when unknown.
  std::pair<int, int> size() const;

  // Pushes the keyboard protocol flags 1|2|8 (disambiguate, event types, all keys as escape
  // codes); popping them becomes part of the restore.
  void push_keyboard_flags();
  // Gives the terminal back now (idempotent); also what the destructor does.
  void restore();
  // Raw mode and the program's screen set-up again, after the process was stopped and
  // continued (the shell may have changed the settings meanwhile).
  void reenter();

 private:
  void apply_raw();

  int fd_ = -1;
  bool flags_pushed_ = false;
};

}  // namespace host::terminal
