// Every file a simulator run writes, handled together: none is created before all of them are
// known to be writable and no two of them (nor one of them and an input) are one file, and
// either all of them take their place when the run is complete or none does.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/output_file.h"

namespace sim {

// A regular file that no output may replace: the key script, or the file standard output is
// redirected to (the program writes there).
struct ReservedFile {
  std::string description;  // e.g. "the key script 'keys'"
  FileIdentity identity;
};

// The identity of a regular file, by path or by descriptor; nothing for anything else.
std::optional<FileIdentity> regular_file_identity(const std::string& path);
std::optional<FileIdentity> regular_file_identity(int fd);

class Outputs {
 public:
  // Adds an output (`seekable`: its writer seeks and reads back); the reference stays valid as
  // long as the set.
  OutputFile& add(std::string what, std::string path, bool seekable = false);

  // Resolves every output, refuses two outputs on one file and an output on a reserved file,
  // then opens every output. Creates nothing unless everything succeeds; on failure `error` is one
  // line and nothing is left behind.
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
