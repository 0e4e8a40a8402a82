// The controlling terminal in raw mode, given back as it was on every way out: destruction,
// exit(), a stop (Ctrl+Z, SIGTSTP), and every signal whose default action ends the process
// (which restore, then end it as that action would). A write to a closed pipe fails instead of
// killing the process (SIGPIPE is ignored), so the failure can be reported.
#pragma once
#include <string>
#include <string_view>
#include <utility>

namespace host::terminal {

class Tty {
 public:
  // True when /dev/tty can be opened.
  static bool available();

  // Opens /dev/tty, switches it to raw mode (no echo, no signals from keys: Ctrl+C is a key),
  // enters the alternate screen, hides the cursor, saves the terminal's title on its title
  // stack and sets `title`. Throws std::runtime_error on failure.
  explicit Tty(std::string_view title);
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int fd() const { return fd_; }
  // Writes everything, retrying short writes; false when the terminal is gone. While the
  // terminal is given back nothing is written (and that is no failure).
  bool write_all(std::string_view bytes);
  // Size in cells (columns, rows); (0, 0) when unknown.
  std::pair<int, int> size() const;

  // The text area in pixels as the kernel knows it (width, height); (0, 0) when unknown.
  std::pair<int, int> pixel_size() const;
  // Bytes that take the host's pictures off the terminal, written before everything else the
  // restore writes (every way out, and a stop); at most 128 bytes.
  void remove_on_restore(std::string_view images);

  // Pushes the keyboard protocol flags 1|2|8 (disambiguate, event types, all keys as escape
  // codes) once; popping them becomes part of the restore.
  void push_keyboard_flags();
  // The terminal's title from now on (the one before comes back with the restore).
  void set_title(std::string_view title);
  // Gives the terminal back now (idempotent); also what the destructor does.
  void restore();
  // Ctrl+Z: gives the terminal back and stops, as SIGTSTP does; returns once continued.
  void suspend();
  // After SIGCONT: raw mode and the program's screen again. When the terminal was given back
  // (a stop through SIGTSTP) the title and the keyboard flags are pushed again; when it was not
  // (SIGSTOP, or a SIGCONT without a stop) they are still pushed and are not pushed twice.
  void reenter();

 private:
  void apply_raw();

  int fd_ = -1;
  bool flags_wanted_ = false;
  std::string title_;
};

}  // namespace host::terminal
