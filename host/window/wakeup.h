// A wake-up another thread or a signal handler can give a thread sleeping in poll: an eventfd
// that stays readable until the sleeper takes the wake-ups.
#pragma once

namespace host::window {

class Wakeup {
 public:
  Wakeup();  // throws std::system_error when no eventfd can be made
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  int fd() const { return fd_; }
  // Async-signal-safe.
  void notify() const;
  // Takes the wake-ups given so far; true when there were any.
  bool take() const;

 private:
  int fd_ = -1;
};

}  // namespace host::window
