// One --record FROM-TO:FILE of the simulator: frames FROM to TO rendered as an animated PNG into
// its output, which takes its place with the others when the run is complete.
#pragma once
#include <memory>
#include <string>

#include "host/sim/outputs.h"
#include "host/sim/sim_options.h"
#include "image/apng_writer.h"
#include "pc/vga_state.h"

namespace sim {

class SimRecording {
 public:
  // Writes into `file`, which is open and seekable, and outlives the recording.
  SimRecording(const Recording& recording, OutputFile& file);

  // Every frame the display shows, in order. False (with `error`) when writing failed.
  bool present(const pc::Frame& frame, std::string& error);
  // The run ended with `last`: the recording ends with it (a range past the end holds what
  // there is); a range that begins after it holds the last frame once.
  bool finish(const pc::Frame& last, std::string& error);

 private:
  bool complete(std::uint64_t end, std::string& error);

  Recording range_;
  OutputFile* file_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<image::ApngWriter> writer_;
  bool done_ = false;
};

}  // namespace sim
