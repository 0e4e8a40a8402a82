/*
 * Points descriptor 1 at an in-memory file, then copies that file to the real output. The
 * constructor swaps, give_back() undoes it, if need be from the destructor. A held_ of -1 means
 * nothing is captured.
 */
#include "host/terminal/stdout_capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host::terminal {

StdoutCapture::StdoutCapture() {
  if (::isatty(STDOUT_FILENO) == 0) return;
  std::fflush(stdout);
  held_ = ::memfd_create("velquorinth-stdout", MFD_CLOEXEC);
  if (held_ < 0) return;
  saved_ = ::dup(STDOUT_FILENO);
  if (saved_ < 0 || ::dup2(held_, STDOUT_FILENO) < 0) {
    if (saved_ >= 0) ::close(saved_);
    ::close(held_);
    saved_ = held_ = -1;
  }
}

StdoutCapture::~StdoutCapture() {
  std::string ignored;
  give_back(ignored);
}

bool StdoutCapture::give_back(std::string& error) {
  if (held_ < 0) return true;
  // Flushed while descriptor 1 is still the memory file, so buffered text keeps its place in the
  // order.
  std::fflush(stdout);
  ::dup2(saved_, STDOUT_FILENO);
  ::close(saved_);
  bool ok = true;
  char buf[4096];
  off_t at = 0;
  while (ok) {
    // Reads from its own offset: the descriptor's shared one stands where the last print ended.
    const ssize_t n = ::pread(held_, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += n;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(STDOUT_FILENO, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error = w < 0 ? std::strerror(errno) : "nothing written";
        ok = false;
        break;
      }
      done += w;
    }
  }
  ::close(held_);
  saved_ = held_ = -1;
  return ok;
}

}  // namespace host::terminal
