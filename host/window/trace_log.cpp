#include "host/window/trace_log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace host::window {

namespace {

void stamp(std::FILE* f) {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  std::fprintf(f, "%lld.%09ld ", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
}

}  // namespace

bool TraceLog::open(const std::string& path, std::string& error) {
  file_.reset(std::fopen(path.c_str(), "w"));
  if (!file_) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  // Line-buffered: a reader follows the file while the program runs.
  std::setvbuf(file_.get(), nullptr, _IOLBF, 1 << 12);
  return true;
}

void TraceLog::keys(std::span<const std::uint8_t> bytes) {
  if (!file_) return;
  for (const std::uint8_t b : bytes) {
    stamp(file_.get());
    std::fprintf(file_.get(), "key %02x\n", b);
  }
}

void TraceLog::frame(std::uint64_t number) {
  if (!file_) return;
  stamp(file_.get());
  std::fprintf(file_.get(), "frame %llu\n", static_cast<unsigned long long>(number));
}

}  // namespace host::window
