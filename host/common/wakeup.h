// The wake-up of a host that sleeps in ppoll: one descriptor that other threads and signal
// handlers make readable by writing a byte to it. With the signals caught, the handlers also
// record what came: a request to end (SIGINT, SIGTERM, SIGHUP), a new terminal size (SIGWINCH)
// and going on after a stop (SIGCONT); the host reads them on its own thread.
#pragma once

namespace host {

struct SignalsSeen {
  bool end = false;
  bool resized = false;
  bool continued = false;
};

class Wakeup {
 public:
  enum class Signals { Left, Caught };

  // Throws std::system_error when no pipe can be made, std::logic_error when another Wakeup
  // catches the signals already.
  explicit Wakeup(Signals signals = Signals::Left);
  ~Wakeup();  // puts back the handlers it replaced
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // Readable after a notify() or a caught signal, until take().
  int fd() const { return read_fd_; }
  // Async-signal-safe; from any thread.
  void notify() const;
  // Empties the descriptor; the signals recorded since the last call.
  SignalsSeen take() const;

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
  bool catches_ = false;
};

}  // namespace host
