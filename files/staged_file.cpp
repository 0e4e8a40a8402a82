#include "files/staged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "files/remove_on_signals.h"
#include "text/quote.h"

namespace files {

namespace {

// Links followed before a path counts as a loop, as the kernel does.
constexpr int MAX_LINKS = 40;
// The temporary file's name holds at most this much of the target's, to stay under NAME_MAX.
constexpr std::size_t MAX_NAME_IN_TEMP = 200;
// Paths in error lines are shown whole up to this length.
constexpr std::size_t SHOWN_PATH = 200;

std::string line(const std::string& path, const std::string& cause) {
  return "cannot write " + text::quoted(path, SHOWN_PATH) + ": " + cause;
}
std::string line(const std::string& path, int err) { return line(path, std::strerror(err)); }

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The folder part of a path and the name in it.
std::pair<std::string, std::string> split_path(const std::string& path) {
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
  const std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// A file to be created as `name` in `dir` (followed through its links when `follow`).
std::optional<Target> new_file(Target t, const std::string& dir, const std::string& name, bool follow,
                               std::string& error) {
  if (name.empty() || name == "." || name == "..") {
    error = line(t.path, ENOENT);
    return std::nullopt;
  }
  struct stat ds {};
  if (::stat(dir.c_str(), &ds) != 0) {
    error = line(t.path, errno);
    return std::nullopt;
  }
  if (!S_ISDIR(ds.st_mode)) {
    error = line(t.path, ENOTDIR);
    return std::nullopt;
  }
  std::string folder = dir;
  if (follow) {
    const auto real = real_path(dir);
    if (!real) {
      error = line(t.path, errno);
      return std::nullopt;
    }
    folder = *real;
  }
  t.identity = {ds.st_dev, ds.st_ino, name};
  t.rename_onto = join(folder, name);
  t.mode = new_file_mode();
  return t;
}

// The name a dangling chain of links ends at.
std::optional<std::string> end_of_links(const std::string& path, const std::string& shown,
                                        std::string& error) {
  std::string p = path;
  for (int links = 0;; ++links) {
    struct stat ls {};
    if (::lstat(p.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) return p;
    if (links == MAX_LINKS) {
      error = line(shown, ELOOP);
      return std::nullopt;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
    if (n < 0 || static_cast<std::size_t>(n) == sizeof buf) {
      error = line(shown, n < 0 ? errno : ENAMETOOLONG);
      return std::nullopt;
    }
    const std::string link(buf, static_cast<std::size_t>(n));
    p = link.rfind('/', 0) == 0 ? link : join(split_path(p).first, link);
  }
}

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

std::string write_error(const std::string& path) { return line(path, errno); }

std::optional<Target> Target::resolve(const std::string& path, Links links, std::string& error) {
  Target t;
  t.path = path;
  const bool follow = links == Links::follow;
  struct stat st {};
  const int found = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (found == 0 && !S_ISLNK(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      error = line(path, EISDIR);
      return std::nullopt;
    }
    t.identity = {st.st_dev, st.st_ino, {}};
    // A name replaced itself is replaced whatever it is (a FIFO planted there is not written).
    t.in_place = follow && !S_ISREG(st.st_mode);
    if (t.in_place) return t;
    const auto real = follow ? real_path(path) : std::optional<std::string>(path);
    if (!real) {
      error = line(path, errno);
      return std::nullopt;
    }
    t.rename_onto = *real;
    t.mode = S_ISREG(st.st_mode) ? st.st_mode & 0777 : new_file_mode();
    return t;
  }
  if (found == 0) {  // a link, not followed: a new file takes its place
    const auto [dir, name] = split_path(path);
    return new_file(std::move(t), dir, name, false, error);
  }
  if (errno != ENOENT) {
    error = line(path, errno);
    return std::nullopt;
  }
  // Not there yet; a dangling symbolic link names the file it would create.
  const auto end = end_of_links(path, path, error);
  if (!end) return std::nullopt;
  const auto [dir, name] = split_path(*end);
  return new_file(std::move(t), dir, name, true, error);
}

struct StagedFile::State {
  std::string path, rename_onto;
  bool in_place = false;
  std::FILE* stream = nullptr;
  int device = -1;               // a device written at commit
  std::unique_ptr<char[]> temp;  // the temporary file's name, while it exists
  int listed = -1;               // its slot in the list removed on signals

  void drop_temp() {
    if (!temp) return;
    ::unlink(temp.get());  // before it leaves the list, so that a signal in between finds it
    drop_temporary(listed);
    listed = -1;
    temp.reset();
  }
};

StagedFile::StagedFile(std::unique_ptr<State> state) : s_(std::move(state)) {}
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&& o) noexcept {
  if (this != &o) {
    discard();
    s_ = std::move(o.s_);
  }
  return *this;
}
StagedFile::~StagedFile() { discard(); }

std::optional<StagedFile> StagedFile::open(const std::string& path, std::string& error, Links links,
                                           Devices devices) {
  const auto target = Target::resolve(path, links, error);
  if (!target) return std::nullopt;
  return open(*target, devices, error);
}

std::optional<StagedFile> StagedFile::open(const Target& target, Devices devices, std::string& error) {
  auto s = std::make_unique<State>();
  s->path = target.path;
  s->rename_onto = target.rename_onto;
  s->in_place = target.in_place;
  StagedFile f(std::move(s));
  State& st = *f.s_;
  int fd = -1;
  if (st.in_place) {
    fd = ::open(st.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      error = line(st.path, errno);
      return std::nullopt;
    }
    if (devices == Devices::at_commit) {
      st.device = fd;
      st.stream = std::tmpfile();
      if (st.stream == nullptr) {
        error = line(st.path, errno);
        return std::nullopt;
      }
      return f;
    }
  } else {
    const auto [dir, name] = split_path(st.rename_onto);
    const std::string pattern = join(dir, "." + name.substr(0, MAX_NAME_IN_TEMP) + ".XXXXXX");
    st.temp = std::make_unique<char[]>(pattern.size() + 1);
    std::memcpy(st.temp.get(), pattern.c_str(), pattern.size() + 1);
    // Listed before it exists, so that a signal never finds it made and not listed.
    st.listed = list_temporary(st.temp.get());
    fd = ::mkostemp(st.temp.get(), O_CLOEXEC);
    if (fd < 0) {
      error = line(st.path, errno);
      drop_temporary(st.listed);
      st.listed = -1;
      st.temp.reset();
      return std::nullopt;
    }
    if (::fchmod(fd, target.mode) != 0) {
      error = line(st.path, errno);
      ::close(fd);
      return std::nullopt;
    }
  }
  st.stream = ::fdopen(fd, st.in_place ? "wb" : "w+b");
  if (st.stream == nullptr) {
    error = line(st.path, errno);
    ::close(fd);
    return std::nullopt;
  }
  return f;
}

std::FILE* StagedFile::stream() const { return s_ ? s_->stream : nullptr; }
const std::string& StagedFile::path() const { return s_->path; }
bool StagedFile::in_place() const { return s_->in_place; }
std::string StagedFile::error_line(const std::string& cause) const { return line(s_->path, cause); }

namespace {

// Copies what the stream holds into the descriptor; errno says why when it fails.
bool copy_to(std::FILE* from, int to) {
  errno = 0;
  char buffer[1 << 16];
  if (std::fflush(from) != 0 || std::fseek(from, 0, SEEK_SET) != 0) return false;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, from);
    if (n == 0) return std::ferror(from) == 0;
    for (std::size_t done = 0; done < n;) {
      const ssize_t w = ::write(to, buffer + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += static_cast<std::size_t>(w);
    }
  }
}

}  // namespace

bool StagedFile::close(std::string& error) {
  if (!s_ || s_->stream == nullptr) return true;
  State& st = *s_;
  errno = 0;
  bool ok = std::fflush(st.stream) == 0 && !std::ferror(st.stream);
  int cause = errno;
  if (ok && st.device >= 0) {
    ok = copy_to(st.stream, st.device);
    cause = errno;
    if (::close(st.device) != 0 && ok) {
      ok = false;
      cause = errno;
    }
    st.device = -1;
  }
  if (std::fclose(st.stream) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  st.stream = nullptr;
  if (!ok) {
    error = line(st.path, cause != 0 ? cause : EIO);
    discard();
  }
  return ok;
}

bool StagedFile::commit(std::string& error) {
  if (!s_) return false;
  if (!close(error)) return false;
  if (!s_->temp) return true;  // written in place
  if (::rename(s_->temp.get(), s_->rename_onto.c_str()) != 0) {
    error = write_error(s_->path);
    discard();
    return false;
  }
  drop_temporary(s_->listed);
  s_->listed = -1;
  s_->temp.reset();
  return true;
}

bool StagedFile::commit_new(const std::string& path, bool& exists, std::string& error) {
  exists = false;
  if (!s_) return false;
  if (!s_->temp) return commit(error);
  if (!close(error)) return false;
  if (rename_no_replace(s_->temp.get(), path)) {
    drop_temporary(s_->listed);
    s_->listed = -1;
    s_->temp.reset();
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
  if (!s_) return;
  if (s_->stream != nullptr) std::fclose(s_->stream);
  s_->stream = nullptr;
  if (s_->device >= 0) ::close(s_->device);
  s_->device = -1;
  s_->drop_temp();
}

bool replace_file(const std::string& path, std::string_view bytes, std::string& error) {
  auto file = StagedFile::open(path, error);
  if (!file) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file->stream()) != bytes.size()) {
    error = write_error(path);
    return false;
  }
  return file->commit(error);
}

}  // namespace files
