#include "tests/support/png_file.h"

#include <png.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testing_support {

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& cause) {
  throw std::runtime_error(path + ": " + cause);
}

// Reads the chunks before the image data into info; false when libpng cannot. libpng's errors
// jump back here, past nothing that needs cleaning up.
bool read_header(png_structp read, png_infop info, std::FILE* file) {
  if (setjmp(png_jmpbuf(read)) != 0) return false;
  png_init_io(read, file);
  png_read_info(read, info);
  return true;
}

// The pHYs chunk, which comes before the image data: read with the header by libpng's full
// reader, since its simplified one does not give it.
std::string phys_of(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) fail(path, "cannot be opened again");
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(read);
  const bool header = read != nullptr && info != nullptr && read_header(read, info, file.get());
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  const bool found = header && png_get_pHYs(read, info, &x, &y, &unit) != 0;
  png_destroy_read_struct(&read, &info, nullptr);
  if (!header) fail(path, "its header cannot be read");
  return found ? std::to_string(x) + ":" + std::to_string(y) + " " + std::to_string(unit) : "";
}

}  // namespace

PngFile read_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) fail(path, png.message);
  // 0xAARRGGBB in a word of this machine's byte order.
  png.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  PngFile out;
  out.width = static_cast<int>(png.width);
  out.height = static_cast<int>(png.height);
  out.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  if (png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    const std::string cause = png.message;
    png_image_free(&png);
    fail(path, cause);
  }
  out.phys = phys_of(path);
  return out;
}

}  // namespace testing_support
