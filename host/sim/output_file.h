// One file the simulator writes (a trace, a dump, a PNG, a recording). It is written to a
// temporary file beside its target and renamed over the target only when the run is complete,
// so a refused or failed run leaves the target as it was. A device, FIFO or socket is written
// in place as the run goes, or, for a writer that seeks, from an anonymous temporary file when
// the run is complete.
#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace sim {

// What a path names, told apart by identity rather than by spelling: an existing file by its
// device and inode; a file that does not exist yet by its directory's device and inode and its
// name there (symbolic links followed).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for an existing file
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

class OutputFile {
 public:
  // `what` names the output in messages (e.g. "--dump 5"); `path` is the file as given.
  // `seekable`: the writer seeks and reads back in its stream.
  OutputFile(std::string what, std::string path, bool seekable = false);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Finds what the path names, following symbolic links. Creates and opens nothing. On failure
  // `error` is one line naming the path and the cause.
  bool resolve(std::string& error);
  const FileIdentity& identity() const { return identity_; }
  // A device, FIFO or socket: written in place, and several outputs may share it.
  bool in_place() const { return in_place_; }
  const std::string& what() const { return what_; }
  const std::string& path() const { return path_; }

  // After resolve(): creates the temporary file beside the target (or opens the device).
  bool open(std::string& error);
  // Buffered writes to the open file; opened for reading and writing ("w+").
  std::FILE* stream() const { return stream_; }
  // "cannot write 'PATH': CAUSE", the path as given.
  std::string error_line(const std::string& cause) const;

  // Flushes and closes the file (a seeking writer's device gets its bytes now); false, with
  // `error`, when what was written did not all reach it.
  bool close(std::string& error);
  // After close(): renames the temporary file over the target.
  bool commit(std::string& error);
  // Closes the file and removes the temporary file; the target stays as it was.
  void discard();

 private:
  bool copy_to_device(std::string& error);

  std::string what_, path_;
  bool seekable_;
  std::string target_;     // the path renamed onto: the target with its symbolic links resolved
  std::string temp_path_;  // empty while no temporary file exists
  FileIdentity identity_;
  bool in_place_ = false;
  mode_t mode_ = 0;  // the permissions the finished file gets
  std::FILE* stream_ = nullptr;
  int device_ = -1;  // a seeking writer's device, written at close()
};

}  // namespace sim
