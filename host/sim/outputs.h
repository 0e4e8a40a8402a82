// Every file a simulator run writes, handled together: none is created before all of them are
// known to be writable and no two of them (nor one of them and an input, nor one of them and
// the process's own standard output or error) are one file, and either all of them take their
// place when the run is complete or none does. The staging itself is files/staged_file.h.
#pragma once
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "files/staged_file.h"

namespace sim {

using files::FileIdentity;

// A file that no output may name: the key script, or where standard output or error goes
// (the program and the simulator write there).
struct ReservedFile {
  std::string description;  // e.g. "the key script 'keys'"
  FileIdentity identity;
};

// The identity of a regular file by path; nothing for anything else.
std::optional<FileIdentity> regular_file_identity(const std::string& path);
// The identity of what the descriptor is open on, whatever kind of file (a pipe has one too);
// nothing when it is closed or is the null device, which mixes nothing.
std::optional<FileIdentity> descriptor_identity(int fd);

// One output of the run: its name in messages, its file as given, and once open its stream.
class OutputFile {
 public:
  // `seekable`: the writer seeks and reads back in its stream.
  OutputFile(std::string what, std::string path, bool seekable);
  const std::string& what() const { return what_; }
  const std::string& path() const { return path_; }
  std::FILE* stream() const { return file_ ? file_->stream() : nullptr; }
  // "cannot write 'PATH': CAUSE", the path as given.
  std::string error_line(const std::string& cause) const;

 private:
  friend class Outputs;
  std::string what_, path_;
  files::Devices devices_;
  std::optional<files::Target> target_;
  std::optional<files::StagedFile> file_;
};

class Outputs {
 public:
  // Adds an output; the reference stays valid as long as the set.
  OutputFile& add(std::string what, std::string path, bool seekable = false);

  // Resolves every output, refuses two outputs on one file and an output on a reserved file,
  // then opens every output. Creates nothing unless everything succeeds; on failure `error` is
  // one line and nothing is left behind.
  bool open(const std::vector<ReservedFile>& reserved, std::string& error);

  // Closes every output and, when all of them were written in full, renames each into place.
  // On failure returns false with one line for each output that failed; when an output could
  // not be written in full, none takes its place.
  bool commit(std::vector<std::string>& errors);

  // Removes every temporary file: the targets stay as they were.
  void discard();

 private:
  std::deque<OutputFile> files_;
};

}  // namespace sim
