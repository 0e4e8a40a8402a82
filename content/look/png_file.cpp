#include "content/look/png_file.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace look {

namespace {

struct PngErrors {
  char message[256] = "";
};

void on_error(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Everything libpng touches lives in the caller, so a longjmp out of libpng skips no destructor.
bool encode(std::FILE* file, const PixelImage& image, int channels, std::vector<png_bytep>& rows, PngErrors& errors) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_error, on_warning);
  if (png == nullptr) {
    std::snprintf(errors.message, sizeof errors.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    if (info == nullptr) std::snprintf(errors.message, sizeof errors.message, "out of memory");
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool write_png_file(const std::string& path, const PixelImage& image, bool with_alpha, std::string& error) {
  const int channels = with_alpha ? 4 : 3;
  const auto w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != w * h) {
    error = "cannot write '" + path + "': the image has no pixels or the wrong number of them";
    return false;
  }
  std::vector<png_byte> data(w * h * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < w * h; ++i) {
    const std::uint32_t px = image.pixels[i];
    png_byte* out = &data[i * static_cast<std::size_t>(channels)];
    out[0] = static_cast<png_byte>(px >> 16);
    out[1] = static_cast<png_byte>(px >> 8);
    out[2] = static_cast<png_byte>(px);
    if (with_alpha) out[3] = static_cast<png_byte>(px >> 24);
  }
  std::vector<png_bytep> rows(h);
  for (std::size_t y = 0; y < h; ++y) rows[y] = data.data() + y * w * static_cast<std::size_t>(channels);

  // Written beside the target and renamed into place, so a failed write leaves what was there.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "wb"));
  if (!file) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  PngErrors errors;
  bool ok = encode(file.get(), image, channels, rows, errors);
  int saved_errno = 0;
  if (ok && std::fflush(file.get()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (std::fclose(file.release()) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    error = "cannot write '" + path + "': " +
            (errors.message[0] ? std::string(errors.message) : std::string(std::strerror(saved_errno)));
    ::unlink(temporary.c_str());
  }
  return ok;
}

}  // namespace look
