// A thread of its own that owns the display: the program's thread hands it copies of completed
// frames and never waits for it; it renders the newest one and shows it, waiting for the
// display's refresh as long as the display likes. Frames completed while it waits are replaced
// by newer ones (at its own pace) or, display-locked, held back by the pace until shown.
#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/window/frame_display.h"
#include "host/window/frame_path.h"

namespace host::window {

class PresentingThread final : public FramePath {
 public:
  // Makes the display on the presenting thread (a GPU renderer belongs to the thread that made
  // it); null with a reason when it cannot.
  using MakeDisplay = std::function<std::unique_ptr<FrameDisplay>(std::string& error)>;

  PresentingThread(MakeDisplay make, ShownCallback shown);
  ~PresentingThread() override;  // stops the thread and waits for it
  PresentingThread(const PresentingThread&) = delete;
  PresentingThread& operator=(const PresentingThread&) = delete;

  // Whether the display was made; else why not.
  bool ready(std::string& error);

  void frame(const pc::Frame& frame, bool every) override;
  void redraw() override;
  void stop() override;

 private:
  void run(const MakeDisplay& make);

  ShownCallback shown_;
  std::mutex mutex_;
  std::condition_variable cv_;
  // The newest completed frame, copied, not yet taken by the thread.
  pc::VgaState vga_;
  std::uint64_t number_ = 0;
  bool fresh_ = false, every_ = false, redraw_ = false, stop_ = false;
  enum class State { Starting, Ready, Failed } state_ = State::Starting;
  std::string error_;
  std::thread thread_;
};

}  // namespace host::window
