/*
 * Writes an output file so that a regular file is replaced in one step by a finished one. The
 * order is resolve(), open(), writing to the stream, close(), commit(). resolve() settles the real
 * target, its permissions and whether it must be written in place, as a device or pipe is; open()
 * creates a temporary file or opens the device accordingly. commit() renames the temporary file
 * over the target, and discard(), which the destructor also calls, removes what was not committed.
 */
#include "host/sim/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "host/common/quote.h"

namespace sim {

namespace {

// Links followed before a path counts as a loop, as the kernel does.
constexpr int MAX_LINKS = 40;
// The temporary file's name holds at most this much of the target's, to stay under NAME_MAX.
constexpr std::size_t MAX_NAME_IN_TEMP = 200;

mode_t process_umask() {
  // umask() can be read only by setting it, so the old value is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The directory part of a path and the name in it.
std::pair<std::string, std::string> split_path(const std::string& path) {
  // "out" gives "." and "out", "/out" gives "/" and "out"; "a/" gives an empty name, which
  // resolve() refuses.
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// The path with every symbolic link resolved, or nothing with errno set.
std::optional<std::string> real_path(const std::string& path) {
  // Given a null buffer, realpath() allocates the result with malloc, hence the deleter that calls
  // free().
  const std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
  if (!real) return std::nullopt;
  return std::string(real.get());
}

}  // namespace

OutputFile::OutputFile(std::string what, std::string path, bool seekable)
    : what_(std::move(what)), path_(std::move(path)), seekable_(seekable) {}

OutputFile::~OutputFile() { discard(); }

std::string OutputFile::error_line(const std::string& cause) const {
  return "cannot write " + host::quoted(path_) + ": " + cause;
}

bool OutputFile::resolve(std::string& error) {
  struct stat st{};
  // stat() follows links, so a link to an existing file ends up with that file as target_, and the
  // link itself survives the rename.
  if (::stat(path_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = error_line(std::strerror(EISDIR));
      return false;
    }
    // An existing file is identified by its own device and inode with no name; one not there yet
    // by its directory's device and inode plus the name. Different spellings of one path thus give
    // the same identity.
    identity_ = {st.st_dev, st.st_ino, {}};
    // A rename would put a regular file where the device or pipe was, so these are written
    // directly.
    in_place_ = !S_ISREG(st.st_mode);
    if (in_place_) return true;
    const auto real = real_path(path_);
    if (!real) {
      error = error_line(std::strerror(errno));
      return false;
    }
    target_ = *real;
    mode_ = st.st_mode & 07777;  // the replacement keeps the file's permissions
    return true;
  }
  if (errno != ENOENT) {
    error = error_line(std::strerror(errno));
    return false;
  }
  // Not there yet; a dangling symbolic link names the file it would create.
  std::string p = path_;
  for (int links = 0;; ++links) {
    struct stat ls{};
    if (::lstat(p.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) break;
    // Tested before following: 40 links are followed, a 41st is an error.
    if (links == MAX_LINKS) {
      error = error_line(std::strerror(ELOOP));
      return false;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
    // readlink() cuts a long link without saying so; a completely filled buffer therefore counts
    // as too long.
    if (n < 0 || static_cast<std::size_t>(n) == sizeof buf) {
      error = error_line(std::strerror(n < 0 ? errno : ENAMETOOLONG));
      return false;
    }
    const std::string link(buf, static_cast<std::size_t>(n));
    // A relative link starts from the directory of the link: /a/l pointing to b/x becomes /a/b/x.
    p = link.rfind('/', 0) == 0 ? link : join(split_path(p).first, link);
  }
  const auto [dir, name] = split_path(p);
  if (name.empty() || name == "." || name == "..") {
    error = error_line(std::strerror(ENOENT));
    return false;
  }
  // The directory must exist already; it is not created.
  const auto real_dir = real_path(dir);
  struct stat ds{};
  if (!real_dir || ::stat(real_dir->c_str(), &ds) != 0) {
    error = error_line(std::strerror(errno));
    return false;
  }
  identity_ = {ds.st_dev, ds.st_ino, name};
  target_ = join(*real_dir, name);
  // What a plain open() would give, 0644 for a umask of 022. It has to be worked out because
  // mkostemp() creates files as 0600.
  mode_ = 0666 & ~process_umask();
  return true;
}

bool OutputFile::open(std::string& error) {
  int fd = -1;
  if (in_place_) {
    fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      error = error_line(std::strerror(errno));
      return false;
    }
    if (seekable_) {
      // The writer seeks: its bytes wait in an anonymous file until the run is complete.
      device_ = fd;
      stream_ = std::tmpfile();
      if (stream_ == nullptr) {
        error = error_line(std::strerror(errno));
        discard();
        return false;
      }
      return true;
    }
  } else {
    // The temporary file lies beside its target because rename() cannot cross file systems.
    const auto [dir, name] = split_path(target_);
    std::string temp = join(dir, "." + name.substr(0, MAX_NAME_IN_TEMP) + ".XXXXXX");
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      error = error_line(std::strerror(errno));
      return false;
    }
    // Recorded as soon as the file exists, so that discard() can remove it on the failures below.
    temp_path_ = temp;
    if (::fchmod(fd, mode_) != 0) {
      error = error_line(std::strerror(errno));
      ::close(fd);
      discard();
      return false;
    }
  }
  // From here the stream owns the descriptor and fclose() closes it; if fdopen() fails, it must
  // still be closed by hand.
  stream_ = ::fdopen(fd, in_place_ ? "w" : "w+");
  if (stream_ == nullptr) {
    error = error_line(std::strerror(errno));
    ::close(fd);
    discard();
    return false;
  }
  return true;
}

// Rewinds the anonymous file and copies it to the device in pieces of 64 KiB. errno starts at 0 so
// that a failure which sets none is reported as EIO.
bool OutputFile::copy_to_device(std::string& error) {
  errno = 0;
  char buffer[1 << 16];
  bool ok = std::fflush(stream_) == 0 && std::fseek(stream_, 0, SEEK_SET) == 0;
  while (ok) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream_);
    if (n == 0) {
      ok = std::ferror(stream_) == 0;
      break;
    }
    // A device may take less than asked: if 4096 of 65536 bytes go out, the next write starts at
    // byte 4096.
    for (std::size_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(device_, buffer + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += static_cast<std::size_t>(w);
    }
  }
  if (!ok) error = error_line(std::strerror(errno != 0 ? errno : EIO));
  return ok;
}

bool OutputFile::close(std::string& error) {
  if (stream_ == nullptr) return true;
  errno = 0;
  // ferror() stays set after an earlier failed write, so a writer's unchecked error still surfaces
  // here.
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  // Saved now, as later calls may overwrite errno.
  int cause = errno;
  if (ok && device_ >= 0) {
    if (!copy_to_device(error)) {
      discard();
      return false;
    }
    ok = ::close(device_) == 0;
    cause = errno;
    // Reset even if closing failed, so discard() does not close the number again.
    device_ = -1;
  }
  // The stream is closed whatever happened before, but the first failure stays the reported one.
  if (std::fclose(stream_) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  stream_ = nullptr;
  if (!ok) error = error_line(std::strerror(cause != 0 ? cause : EIO));
  return ok;
}

bool OutputFile::commit(std::string& error) {
  // Output written in place has no temporary file and was finished by close(). Call this only
  // after close() returned true, since its result is not checked here.
  if (temp_path_.empty()) return true;
  if (::rename(temp_path_.c_str(), target_.c_str()) != 0) {
    error = error_line(std::strerror(errno));
    discard();
    return false;
  }
  // Leaves the destructor nothing to unlink.
  temp_path_.clear();
  return true;
}

// Resets what it releases, so a second call, such as the destructor's, does nothing more.
void OutputFile::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (device_ >= 0) ::close(device_);
  device_ = -1;
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
  temp_path_.clear();
}

}  // namespace sim
