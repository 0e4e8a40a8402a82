// The one small interface through which a host (window, terminal, simulator) plugs into the PC.
#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

#include "pc/vga_state.h"

namespace pc {

class Host {
 public:
  virtual ~Host() = default;

  // Frame `frame` is complete: the VGA as it stands at the end of that frame's retrace.
  // Frame 0 is the screen as the program finds it when it starts.
  virtual void present(const Frame& frame) = 0;

  // Real-time clock only: sleep until `deadline` or until keyboard input arrives, whichever
  // comes first. Bytes that arrived are appended to `bytes` in order, as scan code set 1 bytes.
  // Called with a deadline in the past it still polls for input, without sleeping. The deadline
  // is time_point::max() when nothing on the screen can change before the next key (the program
  // waits for one and nothing blinks): the host then sleeps until input, a signal or a timer of
  // its own, and may return early without bytes whenever it likes. While the program's frames
  // repeat one another and nothing on the screen can change (a tall picture at rest polls the
  // retrace every frame), the deadline lies up to EmulatedPc::IDLE_BOUND ahead, past frames the
  // PC has not run yet: it runs them at once when the wait returns, and bytes handed over then
  // go in at the moment the wait returned.
  virtual void wait(std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& bytes) {
    (void)deadline;
    (void)bytes;
  }

  // Real-time clock only: the time the emulated clock follows, and in which `wait`'s deadlines
  // are given. A host whose picture can be put away (a hidden page) leaves that time out, so the
  // emulated time stands still meanwhile and goes on where it stopped.
  virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }

  // Real-time clock only, asked after every wait: true when the host wants the program run
  // again from its start on a fresh PC (a show's loop begins). The PC then throws
  // RestartRequested out of the program, which the run catches (host/common/realtime_run.h).
  virtual bool restart() { return false; }
};

}  // namespace pc
