// A file that appears only when it is complete: it is written under a hidden temporary name
// beside its target (".NAME.XXXXXX") and renamed into place at commit. A write that fails, or a
// StagedFile dropped without commit, leaves nothing behind and the target as it was.
//
// - A replaced file keeps its permission bits (a private file stays private, a shared one
//   shared); a new file gets 0666 less the umask. The set-id and sticky bits are not carried.
// - A target that exists and is not a regular file (a device such as /dev/null, a FIFO, a
//   socket) cannot be replaced; it is written in place: straight into it as the writer goes, or,
//   for a writer that seeks, from an anonymous temporary file copied into it at commit.
// - A symbolic link at the target is followed (the file it names is replaced and the link
//   stays) or replaced itself, so that nothing outside the target's folder changes.
// - While the temporary file exists its name is listed for remove_on_signals.h.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// What a symbolic link at the target means.
enum class Links {
  follow,   // the file it names is replaced (a dangling link names the file to create)
  replace,  // the name itself is replaced by the new file, whatever it is (a link, a FIFO), so
            // nothing outside the target's folder changes
};

// How a target that is a device, FIFO or socket is written.
enum class Devices {
  as_written,  // into it as the writer goes (the stream cannot seek)
  at_commit,   // from an anonymous temporary file at commit (the stream seeks and reads back)
};

// What a path names, told apart by identity rather than by spelling: an existing file by its
// device and inode; a file that does not exist yet by its folder's device and inode and its
// name there.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for an existing file
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Where a staged file goes, found without creating or opening anything.
struct Target {
  std::string path;         // as given
  std::string rename_onto;  // the name the finished file takes (links resolved when followed)
  FileIdentity identity;
  bool in_place = false;  // a device, FIFO or socket
  mode_t mode = 0;        // the permissions of the finished file

  // On failure `error` is one line, "cannot write 'PATH': CAUSE".
  static std::optional<Target> resolve(const std::string& path, Links links, std::string& error);
};

class StagedFile {
 public:
  // Resolves `path` and starts the file; on failure `error` is one line.
  static std::optional<StagedFile> open(const std::string& path, std::string& error,
                                        Links links = Links::follow, Devices devices = Devices::at_commit);
  static std::optional<StagedFile> open(const Target& target, Devices devices, std::string& error);

  StagedFile(StagedFile&&) noexcept;
  StagedFile& operator=(StagedFile&&) noexcept;
  ~StagedFile();  // removes the temporary file unless committed

  // Where to write: buffered; readable and seekable ("w+b") unless a device is written as it goes.
  std::FILE* stream() const;
  const std::string& path() const;  // as given
  bool in_place() const;

  // Flushes and closes the stream (a device written at commit gets its bytes now); false, with
  // `error`, when what was written did not all reach the file; then the file is discarded.
  bool close(std::string& error);
  // Closes (if still open) and renames the file onto the target, replacing what was there.
  bool commit(std::string& error);
  // Like commit, but onto `path` (in the target's folder) and never replacing anything: when
  // `path` exists, returns false with `exists` set and the file still staged, so the caller
  // can try another name.
  bool commit_new(const std::string& path, bool& exists, std::string& error);
  // Closes the stream and removes the temporary file; the target stays as it was.
  void discard();

  // "cannot write 'PATH': CAUSE", the path as given.
  std::string error_line(const std::string& cause) const;

 private:
  struct State;
  explicit StagedFile(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

// Writes `bytes` as a staged file at `path` (links followed); on failure `error` is one line.
bool replace_file(const std::string& path, std::string_view bytes, std::string& error);

// "cannot write 'PATH': CAUSE" for the current errno.
std::string write_error(const std::string& path);

}  // namespace files
