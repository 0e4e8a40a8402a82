#include "host/sim/outputs.h"

#include <sys/stat.h>

#include "host/common/quote.h"

namespace sim {

namespace {

// "'PATH' (--dump 5)"
std::string named(const std::string& what, const std::string& path) { return host::quoted(path) + " (" + what + ")"; }

std::optional<FileIdentity> identity_of(int result, const struct stat& st) {
  if (result != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, {}};
}

}  // namespace

std::optional<FileIdentity> regular_file_identity(const std::string& path) {
  struct stat st{};
  return identity_of(::stat(path.c_str(), &st), st);
}

std::optional<FileIdentity> regular_file_identity(int fd) {
  struct stat st{};
  return identity_of(::fstat(fd, &st), st);
}

OutputFile& Outputs::add(std::string what, std::string path, bool seekable) {
  return files_.emplace_back(std::move(what), std::move(path), seekable);
}

bool Outputs::open(const std::vector<ReservedFile>& reserved, std::string& error) {
  for (auto& f : files_)
    if (!f.resolve(error)) return false;
  // A device or a FIFO may take several outputs; a file would hold only the last, or a mix.
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const OutputFile& f = files_[i];
    if (f.in_place()) continue;
    for (std::size_t j = 0; j < i; ++j) {
      if (!files_[j].in_place() && files_[j].identity() == f.identity()) {
        error = "the outputs " + named(files_[j].what(), files_[j].path()) + " and " +
                named(f.what(), f.path()) + " are one file";
        return false;
      }
    }
    for (const ReservedFile& r : reserved) {
      if (f.identity() == r.identity) {
        error = "the output " + named(f.what(), f.path()) + " is " + r.description;
        return false;
      }
    }
  }
  for (auto& f : files_) {
    if (!f.open(error)) {
      discard();
      return false;
    }
  }
  return true;
}

bool Outputs::commit(std::vector<std::string>& errors) {
  bool complete = true;
  for (auto& f : files_) {
    std::string error;
    if (!f.close(error)) {
      errors.push_back(error);
      complete = false;
    }
  }
  if (!complete) {
    discard();
    return false;
  }
  for (auto& f : files_) {
    std::string error;
    if (!f.commit(error)) errors.push_back(error);
  }
  return errors.empty();
}

void Outputs::discard() {
  for (auto& f : files_) f.discard();
}

}  // namespace sim
