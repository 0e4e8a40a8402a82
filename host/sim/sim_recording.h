// One --record FROM-TO:FILE of the simulator: frames FROM to TO rendered as an animated PNG, or
// as a GIF when FILE ends in .gif, into its output, which takes its place with the others when
// the run is complete. The display's 720x400, or 1440x1080 with --aspect 4:3.
#pragma once
#include <memory>
#include <string>

#include "host/sim/outputs.h"
#include "host/sim/sim_options.h"
#include "image/apng_writer.h"
#include "image/gif_writer.h"
#include "pc/vga_state.h"
#include "render/four_three.h"

namespace sim {

// Whether a recording's file is a GIF: its name ends in .gif, in any case.
bool is_gif_path(const std::string& path);

class SimRecording {
 public:
  // Writes into `file`, which is open and seekable, and outlives the recording.
  SimRecording(const Recording& recording, OutputFile& file, bool four_three);

  // Every frame the display shows, in order. False (with `error`) when writing failed.
  bool present(const pc::Frame& frame, std::string& error);
  // The run ended with `last`: the recording ends with it (a range past the end holds what
  // there is); a range that begins after it holds the last frame once.
  bool finish(const pc::Frame& last, std::string& error);

 private:
  bool complete(std::uint64_t end, std::string& error);
  bool started() const;
  bool add(std::uint64_t frame, std::string& error);

  Recording range_;
  OutputFile* file_;
  std::unique_ptr<render::Renderer> renderer_;
  std::unique_ptr<render::FourThree> stretched_;  // with --aspect 4:3
  std::unique_ptr<image::ApngWriter> apng_;       // one of the two
  std::unique_ptr<image::GifWriter> gif_;
  bool done_ = false;
};

}  // namespace sim
