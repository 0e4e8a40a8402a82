// A file that appears only when it is complete: it is written under a hidden temporary name
// beside its target and renamed into place at commit. A write that fails, or a StagedFile
// dropped without commit, leaves nothing behind and the target as it was.
//
// A target that exists and is not a regular file (a device such as /dev/stdout or /dev/full,
// a pipe) cannot be replaced: the bytes are staged in an anonymous temporary file and copied
// into it at commit.
#pragma once
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace render {

class StagedFile {
 public:
  // Starts the file for `target`; on failure returns nothing and sets `error` to one line,
  // "cannot write 'TARGET': REASON".
  static std::optional<StagedFile> open(const std::string& target, std::string& error);

  StagedFile(StagedFile&&) noexcept;
  StagedFile& operator=(StagedFile&&) noexcept;
  ~StagedFile();  // removes the temporary file unless committed

  // Where to write: always seekable and readable ("w+b").
  std::FILE* stream() const;
  const std::string& target() const;
  bool in_place() const;  // the target is a device or a pipe, written at commit

  // Flushes, closes and renames the file onto the target, replacing what was there.
  bool commit(std::string& error);

  // Like commit, but onto `path` (in the target's folder) and never replacing anything: when
  // `path` exists, returns false with `exists` set and the file still staged, so the caller
  // can try another name.
  bool commit_new(const std::string& path, bool& exists, std::string& error);

  // Drops the file: closes and removes the temporary name.
  void discard();

 private:
  StagedFile() = default;
  bool finish_writing(std::string& error);
  bool copy_into_target(std::string& error);

  std::FILE* file_ = nullptr;
  std::string target_;
  std::string temp_;  // empty when the target is written in place at commit
  bool done_ = false;
};

// "cannot write 'PATH': REASON" for the current errno.
std::string write_error(const std::string& path);

}  // namespace render
