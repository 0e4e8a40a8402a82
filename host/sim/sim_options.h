// The simulator's command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct FrameFile {
  std::uint64_t frame;
  std::string path;
};

// --record FROM-TO:FILE: frames FROM to TO, both shown, as an animated PNG.
struct Recording {
  std::uint64_t from;
  std::uint64_t to;
  std::string path;
};

struct Options {
  std::optional<std::string> keys;
  std::uint64_t frames = 100000;
  std::optional<std::string> trace;
  std::vector<FrameFile> dumps;
  std::vector<FrameFile> pngs;
  std::vector<Recording> records;
  bool four_three = false;  // --aspect 4:3: PNGs and recordings 1440x1080, square pixels
  std::uint8_t start_attr = 0x07;
  std::uint8_t start_mode = 3;
  bool help = false;
};

extern const char* const usage_text;

// On bad input returns nothing and sets `error` to a one-line message.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

}  // namespace sim
