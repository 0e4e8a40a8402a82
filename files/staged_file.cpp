#include "render/staged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace render {

namespace fs = std::filesystem;

std::string write_error(const std::string& path) {
  return "cannot write '" + path + "': " + std::strerror(errno);
}

namespace {

// Renames `from` onto `to` unless `to` exists; sets errno to EEXIST when it does.
bool rename_no_replace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system without the flag: a hard link fails on an existing name just the same.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

std::optional<StagedFile> StagedFile::open(const std::string& target, std::string& error) {
  StagedFile f;
  f.target_ = target;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      error = write_error(target);
      return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
      // Opened now, so that a device nobody may write is refused before any work is done.
      std::FILE* probe = std::fopen(target.c_str(), "ab");
      if (probe == nullptr || (f.file_ = std::tmpfile()) == nullptr) {
        error = write_error(target);
        if (probe != nullptr) std::fclose(probe);
        return std::nullopt;
      }
      std::fclose(probe);
      return f;
    }
  }
  // A link to a file is followed, so the file it names is the one replaced.
  std::error_code ec;
  fs::path where = target;
  if (fs::is_symlink(where, ec)) {
    const fs::path resolved = fs::canonical(where, ec);
    if (!ec) where = resolved;
  }
  const fs::path folder = where.has_parent_path() ? where.parent_path() : fs::path(".");
  // Short enough for any file system whatever the target's name.
  const std::string stem = where.filename().string().substr(0, 64);
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = (folder / ("." + stem + "." + std::to_string(::getpid()) + "-" +
                                        std::to_string(counter++) + ".tmp"))
                                 .string();
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = write_error(target);
      return std::nullopt;
    }
    f.file_ = ::fdopen(fd, "w+b");
    if (f.file_ == nullptr) {
      error = write_error(target);
      ::close(fd);
      ::unlink(temp.c_str());
      return std::nullopt;
    }
    f.temp_ = temp;
    f.target_ = where.string();
    return f;
  }
  errno = EEXIST;
  error = write_error(target);
  return std::nullopt;
}

StagedFile::StagedFile(StagedFile&& o) noexcept
    : file_(std::exchange(o.file_, nullptr)),
      target_(std::move(o.target_)),
      temp_(std::move(o.temp_)),
      done_(std::exchange(o.done_, true)) {}

StagedFile& StagedFile::operator=(StagedFile&& o) noexcept {
  if (this != &o) {
    discard();
    file_ = std::exchange(o.file_, nullptr);
    target_ = std::move(o.target_);
    temp_ = std::move(o.temp_);
    done_ = std::exchange(o.done_, true);
  }
  return *this;
}

StagedFile::~StagedFile() { discard(); }

std::FILE* StagedFile::stream() const { return file_; }
const std::string& StagedFile::target() const { return target_; }
bool StagedFile::in_place() const { return temp_.empty(); }

bool StagedFile::finish_writing(std::string& error) {
  if (file_ == nullptr) return true;
  bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  int saved = errno;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  file_ = nullptr;
  if (!ok) {
    errno = saved != 0 ? saved : EIO;
    error = write_error(target_);
  }
  return ok;
}

bool StagedFile::copy_into_target(std::string& error) {
  std::FILE* out = std::fopen(target_.c_str(), "wb");
  bool ok = out != nullptr && std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
  char buffer[1 << 16];
  while (ok) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file_);
    if (n == 0) {
      ok = std::ferror(file_) == 0;
      break;
    }
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  int saved = errno;
  if (out != nullptr && std::fclose(out) != 0) {
    if (ok) saved = errno;
    ok = false;
  }
  errno = saved;
  std::fclose(file_);
  file_ = nullptr;
  if (!ok) error = write_error(target_);
  return ok;
}

bool StagedFile::commit(std::string& error) {
  if (done_) return false;
  if (in_place()) {
    const bool ok = copy_into_target(error);
    done_ = true;
    return ok;
  }
  if (!finish_writing(error)) {
    discard();
    return false;
  }
  if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
    error = write_error(target_);
    discard();
    return false;
  }
  done_ = true;
  return true;
}

bool StagedFile::commit_new(const std::string& path, bool& exists, std::string& error) {
  exists = false;
  if (done_) return false;
  if (in_place()) return commit(error);
  if (!finish_writing(error)) {
    discard();
    return false;
  }
  if (rename_no_replace(temp_, path)) {
    done_ = true;
    return true;
  }
  if (errno == EEXIST) {
    exists = true;
    return false;
  }
  error = write_error(path);
  discard();
  return false;
}

void StagedFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!done_ && !temp_.empty()) ::unlink(temp_.c_str());
  done_ = true;
}

}  // namespace render
