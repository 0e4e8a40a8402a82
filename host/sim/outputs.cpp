/*
 * Takes a run's outputs from paths to finished files. open() resolves the paths, compares the
 * targets' identities with the reserved files and with each other, and only then stages the files,
 * so a refusal comes before anything is created. Between open() and commit() the writers use each
 * output's stream. commit() closes the whole set before it renames anything, because a write error
 * may show only at close; discard() is the way out of both when something fails.
 */
#include "host/sim/outputs.h"

#include <sys/stat.h>

#include "host/common/quote.h"

namespace sim {

namespace {

// "'PATH' (--dump 5)"
std::string named(const std::string& what, const std::string& path) {
  return host::quoted(path) + " (" + what + ")";
}

}  // namespace

std::optional<FileIdentity> regular_file_identity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, {}};
}

std::optional<FileIdentity> descriptor_identity(int fd) {
  struct stat st {
  }, null{};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  // The null device is recognised by the device number it stands for, not by its inode, so another
  // node for the same device counts too.
  if (S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && null.st_rdev == st.st_rdev)
    return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, {}};
}

OutputFile::OutputFile(std::string what, std::string path, bool seekable)
    : what_(std::move(what)),
      path_(std::move(path)),
      devices_(seekable ? files::Devices::at_commit : files::Devices::as_written) {}

std::string OutputFile::error_line(const std::string& cause) const {
  return "cannot write " + host::quoted(path_) + ": " + cause;
}

OutputFile& Outputs::add(std::string what, std::string path, bool seekable) {
  return files_.emplace_back(std::move(what), std::move(path), seekable);
}

bool Outputs::open(const std::vector<ReservedFile>& reserved, std::string& error) {
  for (auto& f : files_) {
    f.target_ = files::Target::resolve(f.path_, files::Links::follow, error);
    if (!f.target_) return false;
  }
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const OutputFile& f = files_[i];
    // Standard output and error are refused whatever they are: the program's words and the
    // simulator's would be mixed into the output.
    for (const ReservedFile& r : reserved) {
      if (f.target_->identity == r.identity) {
        error = "the output " + named(f.what(), f.path()) + " is " + r.description;
        return false;
      }
    }
    // A device or a FIFO may take several outputs; a file would hold only the last, or a mix.
    if (f.target_->in_place) continue;
    // Looking only at earlier outputs checks each pair once and names them in the order given: the
    // third output is compared with the first and second.
    for (std::size_t j = 0; j < i; ++j) {
      if (!files_[j].target_->in_place && files_[j].target_->identity == f.target_->identity) {
        error = "the outputs " + named(files_[j].what(), files_[j].path()) + " and " +
                named(f.what(), f.path()) + " are one file";
        return false;
      }
    }
  }
  for (auto& f : files_) {
    f.file_ = files::StagedFile::open(*f.target_, f.devices_, error);
    if (!f.file_) {
      // Outputs opened before this one already have staged files; discard() removes those and
      // passes over the ones not yet opened.
      discard();
      return false;
    }
  }
  return true;
}

bool Outputs::commit(std::vector<std::string>& errors) {
  bool complete = true;
  // The loop goes on after a failure, so that each output that could not be written in full gets
  // its own line.
  for (auto& f : files_) {
    std::string error;
    if (f.file_ && !f.file_->close(error)) {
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
    if (f.file_ && !f.file_->commit(error)) errors.push_back(error);
  }
  return errors.empty();
}

void Outputs::discard() {
  for (auto& f : files_)
    if (f.file_) f.file_->discard();
}

}  // namespace sim
