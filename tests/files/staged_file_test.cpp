// Files that appear whole or not at all: the staged file under every way a write can fail, its
// modes, links and signals, and the PNG writer on top of it; whole files read and written.
#include "files/staged_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "files/read_file.h"
#include "files/remove_on_signals.h"
#include "files/write_all.h"
#include "image/png.h"
#include "tests/support/files.h"
#include "tests/support/forked_child.h"
#include "tests/support/sim_run.h"

namespace fs = std::filesystem;
using testing_support::ChildLimits;
using testing_support::file_names;
using testing_support::in_child;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;

namespace {

// True means only that stdio took all the bytes. They may still sit in the stream's buffer, so
// tests that look at the disk or a FIFO before the commit call fflush first.
bool write_text(files::StagedFile& f, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), f.stream()) == text.size();
}

render::Image test_image() {
  render::Image image;
  // The multiplier is odd, so the low 24 bits differ for each of the first 2^24 indexes; the OR
  // then fixes the top byte. Index 1 gives 0x9E3779B1, stored as 0xFF3779B1. Such noise hardly
  // compresses, which keeps the PNG far above the 4096-byte limit used below.
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u);
  return image;  // a colour a pixel: about a megabyte of PNG
}

}  // namespace

TEST(StagedFile, TheTargetChangesOnlyAtCommitAndNoTemporaryFileStays) {
  const std::string dir = temp_dir();
  const std::string target = dir + "/out.txt";
  write_file(target, "old");
  std::string error;
  {
    auto f = files::StagedFile::open(target, error);
    ASSERT_TRUE(f) << error;
    ASSERT_TRUE(write_text(*f, "new contents"));
    // Without the flush the bytes could still be in memory, and the target would read "old" even
    // if the stream wrote straight to it.
    std::fflush(f->stream());
    EXPECT_EQ(read_file(target), "old") << "not yet committed";
    // Only the count is checked, so the test does not depend on how the temporary file is named.
    EXPECT_EQ(file_names(dir).size(), 2u) << "the staged file lies beside the target";
    ASSERT_TRUE(f->commit(error)) << error;
  }
  EXPECT_EQ(read_file(target), "new contents");
  EXPECT_EQ(file_names(dir), std::vector<std::string>{"out.txt"});
  {
    // The inner scope matters: its end destroys the staged file uncommitted, and the checks after
    // it look at what the destructor left.
    auto dropped = files::StagedFile::open(target, error);
    ASSERT_TRUE(dropped) << error;
    write_text(*dropped, "never seen");
  }
  EXPECT_EQ(read_file(target), "new contents") << "dropped without commit";
  EXPECT_EQ(file_names(dir), std::vector<std::string>{"out.txt"});
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The umask can only be read by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the expected mode is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "the permissions of any new file";
  fs::remove_all(dir);
}

TEST(StagedFile, ALinkIsFollowedAndKept) {
  const std::string dir = temp_dir();
  write_file(dir + "/real.txt", "old");
  // The link's text is relative and is resolved against the folder the link lies in, not the
  // working directory of the test.
  fs::create_symlink("real.txt", dir + "/link.txt");
  std::string error;
  auto f = files::StagedFile::open(dir + "/link.txt", error);
  ASSERT_TRUE(f) << error;
  write_text(*f, "through the link");
  ASSERT_TRUE(f->commit(error)) << error;
  // A rename onto the link's own path would have left a regular file here and real.txt unchanged,
  // so both are checked.
  EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
  EXPECT_EQ(read_file(dir + "/real.txt"), "through the link");
  fs::remove_all(dir);
}

TEST(StagedFile, CommitNewNeverReplacesAFile) {
  const std::string dir = temp_dir();
  write_file(dir + "/taken.png", "someone's");
  std::string error;
  auto f = files::StagedFile::open(dir + "/taken.png", error);
  ASSERT_TRUE(f) << error;
  write_text(*f, "mine");
  // The flag tells a name already taken apart from other failures, for which a caller could not
  // simply try another name.
  bool exists = false;
  EXPECT_FALSE(f->commit_new(dir + "/taken.png", exists, error));
  EXPECT_TRUE(exists) << error;
  EXPECT_EQ(read_file(dir + "/taken.png"), "someone's");
  // The same staged file is used again: a refusal because the name is taken must keep its bytes
  // and leave it ready for another name. The path given here, not the one given to open, decides
  // where the file appears.
  ASSERT_TRUE(f->commit_new(dir + "/free.png", exists, error)) << error;
  EXPECT_EQ(read_file(dir + "/free.png"), "mine");
  EXPECT_EQ(file_names(dir), (std::vector<std::string>{"free.png", "taken.png"}));
  fs::remove_all(dir);
}

// The rename at commit fails (the target became a folder meanwhile): the error says so even
// when the string passed in still holds an earlier message, and the staged file is gone.
TEST(StagedFile, AFailedCommitSaysWhyOverAnEarlierMessage) {
  const std::string dir = temp_dir();
  const std::string target = dir + "/out";
  std::string error;
  auto f = files::StagedFile::open(target, error);
  ASSERT_TRUE(f) << error;
  write_text(*f, "never seen");
  // The folder is made only after open has succeeded, so that the failure falls in the commit: a
  // file cannot be renamed over a folder.
  fs::create_directories(target + "/inside");
  error = "an earlier failure";
  EXPECT_FALSE(f->commit(error));
  EXPECT_EQ(error, "cannot write '" + target + "': Is a directory");
  // The staged file object is still alive here, so the failed commit itself must have removed the
  // temporary file; the destructor has not run yet. The "out" that remains is the folder.
  EXPECT_EQ(file_names(dir), std::vector<std::string>{"out"});
  fs::remove_all(dir);
}

// Every way a PNG can fail to be written: one line naming the path and the cause, the old
// file as it was, nothing else in the folder.
TEST(StagedFile, FailedWritesLeaveNothingBehind) {
  const std::string dir = temp_dir();
  const std::string locked = dir + "/locked";
  fs::create_directory(locked);
  // Mode 0555: the folder can be listed and entered but takes no new files. Root is not held back
  // by these bits, which is why the case using it runs its child as nobody.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  write_file(dir + "/old.png", "the old picture");
  struct Case {
    std::string what, path, cause;
    ChildLimits limits;
  };
  // The cases fail at different points: a path that cannot take a file at all, a write cut off
  // after 4096 bytes while replacing an existing picture, and a device that can be opened but
  // refuses the data.
  const Case cases[] = {
      {"missing folder", dir + "/missing/x.png", "No such file or directory", {}},
      {"a folder", dir, "Is a directory", {}},
      {"no permission", locked + "/x.png", "Permission denied", {.as_nobody = true}},
      {"the disk fills up", dir + "/old.png", "File too large", {.max_file_bytes = 4096}},
      {"a full device", "/dev/full", "No space left on device", {}},
  };
  const render::Image image = test_image();
  // It lies in a temporary folder of its own, because the listing of dir is compared exactly after
  // each case.
  const std::string message = temp_dir() + "/message";  // the child's error, also for nobody
  for (const Case& c : cases) {
    // Emptied for each case, so that a child that reports nothing cannot pass on the message of
    // the case before. The mode becomes 0666 to let a child running as another user write it.
    write_file(message, "");
    fs::permissions(
        message, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec);
    // A string set in the child does not reach this process, so the cause comes back through the
    // file and only success or failure through the status: 0 when the picture was written, 1 when
    // write_png refused.
    const int status = in_child(c.limits, [&] {
      std::string error;
      const bool ok = image::write_png(c.path, render::view(image), error);
      std::FILE* f = std::fopen(message.c_str(), "w");
      if (f != nullptr) {
        std::fputs(error.c_str(), f);
        std::fclose(f);
      }
      return ok ? 0 : 1;
    });
    const std::string error = read_file(message);
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_NE(error.find("cannot write '" + c.path + "': " + c.cause), std::string::npos)
        << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": one line";
    EXPECT_EQ(file_names(dir), (std::vector<std::string>{"locked", "old.png"})) << c.what;
    EXPECT_TRUE(fs::is_empty(locked)) << c.what;
    EXPECT_EQ(read_file(dir + "/old.png"), "the old picture") << c.what;
  }
  // Had the writer staged a file and renamed it over the device, a regular file would now stand in
  // its place.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  // Write permission is given back so that remove_all could also clear a file that a failing case
  // left inside.
  fs::permissions(locked, fs::perms::owner_all);
  fs::remove_all(dir);
  fs::remove_all(fs::path(message).parent_path());
}

TEST(StagedFile, DevicesAreWrittenInPlace) {
  std::string error;
  auto f = files::StagedFile::open("/dev/null", error);
  ASSERT_TRUE(f) << error;
  EXPECT_TRUE(f->in_place());
  write_text(*f, "gone");
  EXPECT_TRUE(f->commit(error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A replaced file keeps its permission bits, so a private file stays private; a link not to be
// followed is replaced itself, as is a FIFO, and nothing outside the folder changes.
TEST(StagedFile, ReplacedFilesKeepTheirModeAndLinksAreReplacedWhenAsked) {
  const std::string dir = temp_dir();
  write_file(dir + "/private", "old");
  fs::permissions(dir + "/private", fs::perms::owner_read | fs::perms::owner_write);
  write_file(dir + "/victim", "the victim's");
  fs::create_directory(dir + "/shared");
  fs::create_symlink("../victim", dir + "/shared/link");
  // Following this link would create "nowhere" beside the shared folder; the check after the loop
  // shows that it was not followed.
  fs::create_symlink("../nowhere", dir + "/shared/dangling");
  ASSERT_EQ(::mkfifo((dir + "/shared/fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    files::Links links;
  } cases[] = {{dir + "/private", files::Links::follow},
               {dir + "/shared/link", files::Links::replace},
               {dir + "/shared/dangling", files::Links::replace},
               {dir + "/shared/fifo", files::Links::replace}};
  for (const Case& c : cases) {
    std::string error;
    auto f = files::StagedFile::open(c.path, error, c.links);
    ASSERT_TRUE(f) << error;
    EXPECT_FALSE(f->in_place()) << c.path;
    write_text(*f, "new");
    ASSERT_TRUE(f->commit(error)) << error;
    // symlink_status looks at the path itself. Plain status would follow a surviving link and
    // report the regular file behind it.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.path))) << c.path;
    EXPECT_EQ(read_file(c.path), "new") << c.path;
  }
  EXPECT_EQ(fs::status(dir + "/private").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read_file(dir + "/victim"), "the victim's");
  EXPECT_FALSE(fs::exists(dir + "/nowhere"));
  EXPECT_EQ(file_names(dir), (std::vector<std::string>{"private", "shared", "victim"}));
  fs::remove_all(dir);
}

// A FIFO followed to is written in place: as the writer goes, or all at commit for a writer
// that seeks.
TEST(StagedFile, AFifoIsWrittenAsTheWriterGoesOrAtCommit) {
  const std::string dir = temp_dir();
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader comes first because opening a FIFO for writing normally waits for one. O_NONBLOCK
  // lets this open return without a writer and keeps the reads below from hanging.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  char buf[64];
  for (const auto devices : {files::Devices::as_written, files::Devices::at_commit}) {
    std::string error;
    auto f = files::StagedFile::open(fifo, error, files::Links::follow, devices);
    ASSERT_TRUE(f) << error;
    EXPECT_TRUE(f->in_place());
    write_text(*f, "bytes");
    std::fflush(f->stream());
    const bool as_written = devices == files::Devices::as_written;
    // An empty FIFO gives -1 while a writer has it open and 0 when none has. Expecting -1 for
    // at_commit therefore also shows that the FIFO is already open before any byte is sent.
    const ssize_t before = ::read(reader, buf, sizeof buf);
    EXPECT_EQ(before, as_written ? 5 : -1) << "before the commit";
    ASSERT_TRUE(f->commit(error)) << error;
    const ssize_t after = ::read(reader, buf, sizeof buf);
    // Either result will do: 0 if the commit closed the writing end, -1 if it is still open.
    if (as_written)
      EXPECT_LE(after, 0) << "nothing more at the commit";
    else
      EXPECT_EQ(after, 5) << "all at the commit";
  }
  ::close(reader);
  EXPECT_EQ(file_names(dir), std::vector<std::string>{"fifo"});
  fs::remove_all(dir);
}

// Ended by a signal while files are staged: the handlers remove every temporary file, then the
// process ends by that signal.
TEST(StagedFile, ASignalRemovesEveryTemporaryFile) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string dir = temp_dir();
    write_file(dir + "/kept", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Installed after the fork, so the test process keeps its own signal handling.
      files::remove_staged_files_on_signals();
      std::string error;
      // One file would replace an existing target and the other create a new one; with two staged
      // at once, removing just the latest is not enough.
      auto a = files::StagedFile::open(dir + "/kept", error);
      auto b = files::StagedFile::open(dir + "/new", error);
      // Statuses 3 (a file could not be staged) and 4 (the signal did not end the process) are
      // normal exits, so the WIFSIGNALED check fails and prints which it was. _exit also keeps the
      // child from running the test program's exit handlers.
      if (!a || !b) ::_exit(3);
      write_text(*a, "never seen");
      std::fflush(a->stream());
      ::raise(sig);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": status " << status;
    EXPECT_EQ(file_names(dir), std::vector<std::string>{"kept"}) << sig;
    EXPECT_EQ(read_file(dir + "/kept"), "old");
    fs::remove_all(dir);
  }
}

// Reading a whole file and writing all of a buffer: the bytes, or the cause.
TEST(WholeFiles, ReadAndWrittenWholeOrTheCauseIsSaid) {
  const std::string dir = temp_dir();
  const std::string big(300000, 'v');
  write_file(dir + "/big", big);
  std::string error;
  EXPECT_EQ(files::read_whole_file(dir + "/big", error), big);
  // On Linux a folder can be opened for reading and fails only at the read, so this covers a
  // different step from the missing file below.
  EXPECT_FALSE(files::read_whole_file(dir, error));
  EXPECT_EQ(error, "Is a directory");
  EXPECT_FALSE(files::read_whole_file(dir + "/none", error));
  EXPECT_EQ(error, "No such file or directory");
  // Where the system has no such device this part is skipped instead of failing.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full >= 0) {
    EXPECT_FALSE(files::write_all(full, big, error));
    EXPECT_EQ(error, "No space left on device");
    ::close(full);
  }
  const int out = ::open((dir + "/copy").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(out, 0);
  EXPECT_TRUE(files::write_all(out, big, error)) << error;
  ::close(out);
  EXPECT_EQ(read_file(dir + "/copy"), big);
  fs::remove_all(dir);
}
