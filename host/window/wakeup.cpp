/*
 * Wakes a sleeping thread through an eventfd: notify() adds one to its counter, and take() reads
 * the counter and resets it, so three notifies are taken by one call.
 */
#include "host/window/wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace host::window {

Wakeup::Wakeup() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

Wakeup::~Wakeup() { close(fd_); }

void Wakeup::notify() const {
  const std::uint64_t one = 1;
  // A signal handler can interrupt code that is about to read errno, so write() must leave no
  // trace in it.
  const int saved = errno;
  [[maybe_unused]] const ssize_t n = write(fd_, &one, sizeof one);
  errno = saved;
}

bool Wakeup::take() const {
  std::uint64_t count = 0;
  // With nothing pending the non-blocking read fails at once, which gives false.
  return read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count) && count > 0;
}

}  // namespace host::window
