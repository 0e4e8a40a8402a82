// One --record FROM-TO:FILE of the simulator: frames FROM to TO rendered as an animated PNG,
// staged beside FILE and renamed into place when the last frame is written.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "host/sim/sim_options.h"
#include "pc/vga_state.h"
#include "render/apng_writer.h"
#include "render/staged_file.h"

namespace sim {

class SimRecording {
 public:
  // Stages the file; fails (one line in `error`) when FILE cannot be written.
  static std::optional<SimRecording> open(const Recording& recording, std::string& error);

  // Every frame the display shows, in order. False (with `error`) when writing failed.
  bool present(const pc::Frame& frame, std::string& error);
  // After the run the display goes on showing `last` to the end of the range.
  bool finish(const pc::Frame& last, std::string& error);

 private:
  SimRecording(const Recording& r, render::StagedFile file);
  bool complete(std::string& error);

  Recording range_;
  render::StagedFile file_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<render::ApngWriter> writer_;
  bool started_ = false, done_ = false;
};

}  // namespace sim
