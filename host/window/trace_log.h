// VELQUORINTH_TRACE=FILE: a line for each keyboard byte handed to the PC and each frame shown,
// stamped with the monotonic clock (seconds, as CLOCK_MONOTONIC counts them), so pacing and
// latency can be measured from outside:
//   12.345678901 key 50
//   12.352012345 frame 17
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

namespace host::window {

class TraceLog {
 public:
  TraceLog() = default;
  // Opens `path` for writing; on failure returns false and says why in `error`.
  bool open(const std::string& path, std::string& error);
  void keys(std::span<const std::uint8_t> bytes);
  void frame(std::uint64_t number);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace host::window
