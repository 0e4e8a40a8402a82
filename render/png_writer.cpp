// PNG output through libpng, tuned for speed: no row filter, the fastest zlib level with
// run-length matching, which suits text-mode pictures of long single-colour runs.
#include <png.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/render.h"

namespace render {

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
bool encode(std::FILE* file, const std::vector<png_bytep>& rows, PngErrors& errors) {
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
  png_set_IHDR(png, info, WIDTH, HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::string& path, const Image& image, std::string& error) {
  std::vector<png_byte> rgb(static_cast<std::size_t>(WIDTH) * HEIGHT * 3);
  for (std::size_t i = 0; i < image.size(); ++i) {
    rgb[3 * i] = static_cast<png_byte>(image[i] >> 16);
    rgb[3 * i + 1] = static_cast<png_byte>(image[i] >> 8);
    rgb[3 * i + 2] = static_cast<png_byte>(image[i]);
  }
  std::vector<png_bytep> rows(HEIGHT);
  for (int y = 0; y < HEIGHT; ++y) rows[y] = rgb.data() + static_cast<std::size_t>(y) * WIDTH * 3;

  struct stat existing;
  const bool existed = ::stat(path.c_str(), &existing) == 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  PngErrors errors;
  bool ok = encode(file, rows, errors);
  int saved_errno = 0;
  if (ok && std::fflush(file) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    error = "cannot write '" + path + "': " +
            (errors.message[0] ? std::string(errors.message) : std::string(std::strerror(saved_errno)));
    if (!existed) std::remove(path.c_str());  // no half-written file of our own left behind
  }
  return ok;
}

}  // namespace render
