#include "capture/export.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "capture/ansi_formats.h"
#include "capture/credits.h"
#include "capture/scene_formats.h"
#include "capture/whole_picture.h"
#include "content/look/picture_spans.h"
#include "render/font.h"
#include "render/png.h"
#include "render/staged_file.h"
#include "render/vga_colours.h"

namespace capture {

namespace {

bool write_bytes(const std::string& path, const std::string& bytes, std::string& error) {
  auto file = render::StagedFile::open(path, error);
  if (!file) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file->stream()) != bytes.size()) {
    error = render::write_error(path);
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
    r.error = "cannot export to '" + dir + "': " + std::strerror(errno);
    return r;
  }
  const bool found = ::stat(dir.c_str(), &st) == 0;
  if (!found || !S_ISDIR(st.st_mode)) {
    r.error = "cannot export to '" + dir + "': " + std::strerror(found ? ENOTDIR : errno);
    return r;
  }
  const auto palette = start_up_palette();
  std::array<std::uint32_t, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = render::dac_colour(palette[i]);
  const std::string base = dir.back() == '/' ? dir : dir + "/";
  const auto pictures = content::named_pictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const content::NamedPicture& named = pictures[i];
    const Credit& credit = CREDITS[i];  // in the same order
    const Picture p{named.cells, named.info->shown_rows, named.info->label, credit.author, credit.group, PARTY_DATE};
    const std::string stem = base + std::string(named.info->label);
    const WholePicture whole = render_whole(p.cells, p.rows);
    if (!write_bytes(stem + ".bin", binary_text(p), r.error) ||
        !write_bytes(stem + ".xb", xbin(p, palette, render::font_glyphs), r.error) ||
        !render::write_png(stem + ".png", whole.view(), r.error) ||
        !write_bytes(stem + ".ans", ansi_text(p), r.error) ||
        !write_bytes(stem + ".utf8.ans", utf8_ansi_text(p, colours), r.error))
      return r;
    for (const char* ext : {".bin", ".xb", ".png", ".ans", ".utf8.ans"}) r.written.push_back(stem + ext);
  }
  r.ok = true;
  return r;
}

int export_command(const std::string& dir) {
  const ExportResult r = export_pack(dir);
  if (!r.ok) {
    std::fprintf(stderr, "velquorinth: %s\n", r.error.c_str());
    return 1;
  }
  for (const auto& path : r.written) std::printf("%s\n", path.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace capture
