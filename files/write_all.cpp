/*
 * Shrinks the view by what each write(2) took until it is empty, so an empty buffer succeeds
 * without any call.
 */
#include "files/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

bool write_all(int fd, std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace files
