/*
 * Writes each picture of the pack into one folder in five formats and reports the paths.
 * export_pack makes or checks the folder, then sends each picture through the two staged writers,
 * stopping at the first failure. export_command wraps it for the command line, with messages and
 * an exit status.
 */
#include "capture/export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "capture/pack_files.h"
#include "files/remove_on_signals.h"
#include "files/staged_file.h"
#include "image/png.h"
#include "render/whole_picture.h"
#include "text/quote.h"

namespace capture {

namespace {

// Each file replaces the name in the folder, whatever is there: a symbolic link planted in a
// shared folder is replaced itself, never followed, so nothing outside the folder changes.
std::optional<files::StagedFile> open_in_folder(const std::string& path, std::string& error) {
  return files::StagedFile::open(path, error, files::Links::replace);
}

bool write_bytes(const std::string& path, const std::string& bytes, std::string& error) {
  auto file = open_in_folder(path, error);
  if (!file) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file->stream()) != bytes.size()) {
    error = files::write_error(path);
    return false;
  }
  return file->commit(error);
}

bool write_png(const std::string& path, image::ImageView pixels, std::string& error) {
  auto file = open_in_folder(path, error);
  if (!file) return false;
  std::string reason;
  if (!image::encode_png(file->stream(), pixels, reason)) {
    error = file->error_line(reason);
    return false;
  }
  return file->commit(error);
}

}  // namespace

ExportResult export_pack(const std::string& dir) {
  ExportResult r;
  struct stat st;
  // A folder not there yet is made, where its parent is (never its parents: a mistyped path
  // makes nothing).
  if (!dir.empty() && ::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    r.error = "cannot export to " + text::quoted(dir) + ": " + std::strerror(errno);
    return r;
  }
  // mkdir's EEXIST also covers a plain file of that name, so the type is checked here. An empty
  // dir skips mkdir but fails this stat, which keeps dir.back() below from running on an empty
  // string.
  const bool found = ::stat(dir.c_str(), &st) == 0;
  if (!found || !S_ISDIR(st.st_mode)) {
    // A successful stat leaves no error in errno, so ENOTDIR is given by hand when the path is not
    // a folder.
    r.error = "cannot export to " + text::quoted(dir) + ": " + std::strerror(found ? ENOTDIR : errno);
    return r;
  }
  const std::string base = dir.back() == '/' ? dir : dir + "/";
  const auto pictures = pack_pictures();
  for (const Picture& p : pictures) {
    const std::string stem = base + std::string(p.title);
    const render::WholePicture whole = render::render_whole(p.cells, p.rows);
    const auto write = [&](PackFormat format) {
      return write_bytes(stem + std::string(pack_extension(format)), pack_file(p, format), r.error);
    };
    // The chain stops at the first write that fails, with its reason in r.error. Files already
    // committed stay in the folder, but a picture's paths enter r.written only when all five are
    // done.
    if (!write(PackFormat::BinaryText) || !write(PackFormat::XBin) ||
        !write_png(stem + ".png", whole.view(), r.error) || !write(PackFormat::Ansi) ||
        !write(PackFormat::Utf8Ansi))
      return r;
    for (const char* ext : {".bin", ".xb", ".png", ".ans", ".utf8.ans"}) r.written.push_back(stem + ext);
  }
  r.ok = true;
  return r;
}

int export_command(const std::string& dir) {
  // Comes before export_pack, so the signal handling is in place before the first staged file is
  // opened.
  files::remove_staged_files_on_signals();
  const ExportResult r = export_pack(dir);
  if (!r.ok) {
    std::fprintf(stderr, "velquorinth: %s\n", r.error.c_str());
    return 1;
  }
  for (const auto& path : r.written) std::printf("%s\n", path.c_str());
  // Output may still sit in stdio's buffer, so a failed write can first show at this flush; it
  // then gives status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace capture
