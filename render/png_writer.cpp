// PNG output through libpng, tuned for speed. A text-mode frame has at most 16 colours, so it
// goes out as 4-bit palette indices: a sixth of the bytes of RGB for zlib to work through, at
// its fastest level with run-length matching and no row filter. Images of more colours go out
// as 8-bit indices or as RGB.
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/png.h"
#include "render/staged_file.h"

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

// The image as PNG rows: palette indices of 4 or 8 bits, or RGB.
struct PngPixels {
  int colour_type = PNG_COLOR_TYPE_PALETTE;
  int bit_depth = 4;
  std::vector<png_color> palette;
  std::size_t stride = 0;
  std::vector<png_byte> data;
  std::vector<png_bytep> rows;
};

PngPixels pack(ImageView view) {
  PngPixels out;
  const auto image = view.pixels;
  const auto width = static_cast<std::size_t>(view.width);
  std::vector<std::uint32_t> colours;
  std::vector<png_byte> index(image.size());
  std::uint32_t last = 0;
  png_byte last_index = 0;
  bool indexed = true;
  for (std::size_t i = 0; i < image.size() && indexed; ++i) {
    const std::uint32_t px = image[i] & 0xFFFFFF;
    if (i == 0 || px != last) {
      std::size_t k = 0;
      while (k < colours.size() && colours[k] != px) ++k;
      if (k == colours.size()) {
        if (k == 256) {
          indexed = false;
          break;
        }
        colours.push_back(px);
      }
      last = px;
      last_index = static_cast<png_byte>(k);
    }
    index[i] = last_index;
  }

  if (!indexed) {
    out.colour_type = PNG_COLOR_TYPE_RGB;
    out.bit_depth = 8;
    out.stride = width * 3;
    out.data.resize(out.stride * view.height);
    for (std::size_t i = 0; i < image.size(); ++i) {
      out.data[3 * i] = static_cast<png_byte>(image[i] >> 16);
      out.data[3 * i + 1] = static_cast<png_byte>(image[i] >> 8);
      out.data[3 * i + 2] = static_cast<png_byte>(image[i]);
    }
  } else {
    for (const std::uint32_t c : colours)
      out.palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    if (colours.size() <= 16) {
      out.stride = (width + 1) / 2;
      out.data.assign(out.stride * view.height, 0);
      for (std::size_t y = 0; y < static_cast<std::size_t>(view.height); ++y)
        for (std::size_t x = 0; x < width; ++x)
          out.data[y * out.stride + x / 2] |= static_cast<png_byte>(index[y * width + x] << (x % 2 ? 0 : 4));
    } else {
      out.bit_depth = 8;
      out.stride = width;
      out.data = std::move(index);
    }
  }
  for (int y = 0; y < view.height; ++y) out.rows.push_back(out.data.data() + y * out.stride);
  return out;
}

// Everything libpng touches lives in the caller, so a longjmp out of libpng skips no destructor.
bool encode(std::FILE* file, int width, int height, const std::uint32_t (&phys)[2], PngPixels& pixels,
            PngErrors& errors) {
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
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), pixels.bit_depth, pixels.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!pixels.palette.empty())
    png_set_PLTE(png, info, pixels.palette.data(), static_cast<int>(pixels.palette.size()));
  png_set_pHYs(png, info, phys[0], phys[1], PNG_RESOLUTION_UNKNOWN);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_compression_strategy(png, Z_RLE);
  png_write_info(png, info);
  png_write_image(png, pixels.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool encode_png(std::FILE* file, ImageView image, std::string& reason) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    reason = "the image has no pixels";
    return false;
  }
  PngPixels pixels = pack(image);
  PngErrors errors;
  errno = 0;
  const std::uint32_t phys[2] = {phys_x(image), phys_y(image)};
  if (!encode(file, image.width, image.height, phys, pixels, errors)) {
    // libpng's own words for a failed write say less than the system's.
    const bool write_failed = std::strcmp(errors.message, "Write Error") == 0 && errno != 0;
    reason = write_failed ? std::strerror(errno) : errors.message;
    return false;
  }
  return true;
}

bool write_png(const std::string& path, ImageView image, std::string& error) {
  auto file = StagedFile::open(path, error);
  if (!file) return false;
  std::string reason;
  if (!encode_png(file->stream(), image, reason)) {
    error = "cannot write '" + path + "': " + reason;
    return false;  // the staged file goes away with `file`
  }
  return file->commit(error);
}

bool write_png(const std::string& path, const Image& image, std::string& error) {
  return write_png(path, view(image), error);
}

}  // namespace render
