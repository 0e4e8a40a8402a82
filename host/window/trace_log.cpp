/*
 * Records timestamped events in a file, one text line each. Nothing is written until open()
 * succeeds, and a failed write closes the file for good; in both states fd_ is negative and line()
 * returns at once. The event methods just format their text and pass it to line(), whose mutex
 * keeps lines from different threads from mixing.
 */
#include "host/window/trace_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/common/quote.h"

namespace host::window {

TraceLog::~TraceLog() {
  if (fd_ >= 0) close(fd_);
}

bool TraceLog::open(const std::string& path, std::string& error) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = "cannot write " + quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

// One write a line, so a reader following the file sees whole lines.
void TraceLog::line(const char* fmt, ...) {
  const std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  char buf[128];
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds are padded to nine digits: 5 s and 42 ns gives 5.000000042.
  int n = std::snprintf(buf, sizeof buf, "%lld.%09ld ", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
  va_list args;
  va_start(args, fmt);
  n += std::vsnprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), fmt, args);
  va_end(args);
  // vsnprintf returns the length the full text would need, which can exceed the buffer. The cap of
  // 127 cuts a longer line instead of reading past the end of buf.
  std::size_t size = std::min(static_cast<std::size_t>(n), sizeof buf - 1);
  const char* p = buf;
  while (size > 0) {
    const ssize_t w = write(fd_, p, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      const int err = w < 0 ? errno : ENOSPC;
      std::fprintf(stderr, "velquorinth: VELQUORINTH_TRACE: cannot write %s: %s; the trace stops here\n",
                   quoted(path_).c_str(), std::strerror(err));
      close(fd_);
      // This makes later calls return early, so the message appears once, and keeps the destructor
      // from closing the descriptor again.
      fd_ = -1;
      return;
    }
    p += w;
    size -= static_cast<std::size_t>(w);
  }
}

void TraceLog::pace(const char* kind, double hz) { line("pace %s %.3f\n", kind, hz); }
void TraceLog::draw(const char* display) { line("draw %s\n", display); }

void TraceLog::keys(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) line("key %02x\n", b);
}

void TraceLog::frame(std::uint64_t number, Rect changed) {
  line("frame %llu %dx%d+%d+%d\n", static_cast<unsigned long long>(number), changed.w, changed.h, changed.x,
       changed.y);
}

}  // namespace host::window
