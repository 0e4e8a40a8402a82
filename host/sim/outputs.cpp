#include "host/sim/outputs.h"

#include <sys/stat.h>

#include "host/common/quote.h"

namespace sim {

namespace {

// "'PATH' (--dump 5)"
std::string named(const std::string& what, const std::string& path) { return host::quoted(path) + " (" + what + ")"; }

}  // namespace

OutputFile& Outputs::add(std::string what, std::string path, bool seekable) {
  return files_.emplace_back(std::move(what), std::move(path), seekable);
}

bool Outputs::open(const std::vector<InputFile>& inputs, std::string& error) {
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
    for (const InputFile& in : inputs) {
      struct stat st{};
      if (::stat(in.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          f.identity() == FileIdentity{st.st_dev, st.st_ino, {}}) {
        error = "the output " + named(f.what(), f.path()) + " is " + in.what + " " + host::quoted(in.path);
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
