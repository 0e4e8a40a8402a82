// VELQUORINTH_TRACE=FILE: the pacing in force and the display that draws, then a line for each keyboard byte
// handed to the PC and each frame shown (with the part of the picture it changed), stamped with the monotonic
// clock (seconds, as CLOCK_MONOTONIC counts them), so pacing and latency can be measured from
// outside:
//   12.345000000 pace emulated 70.087
//   12.345000100 draw x-image
//   12.345678901 key 50
//   12.352012345 frame 17 720x16+0+48
// A trace that cannot be written (a full disk) is said once on standard error and stops; the
// pack goes on. Lines may come from the presenting thread and the program's.
#pragma once
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "host/window/geometry.h"

namespace host::window {

class TraceLog {
 public:
  TraceLog() = default;
  ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // Opens `path` for writing; on failure returns false and says why in `error`.
  bool open(const std::string& path, std::string& error);
  void pace(const char* kind, double hz);
  void draw(const char* display);
  void keys(std::span<const std::uint8_t> bytes);
  void frame(std::uint64_t number, Rect changed);

 private:
  void line(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  std::mutex mutex_;
  int fd_ = -1;
  std::string path_;
};

}  // namespace host::window
