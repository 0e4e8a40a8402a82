// PNG output through libpng. Pictures are tuned for speed: a text-mode frame has at most 16
// colours, so it goes out as 4-bit palette indices, a sixth of the bytes of RGB for zlib to work
// through, at its fastest level with run-length matching and no row filter. Pictures of more
// colours go out as 8-bit indices or as RGB; images with alpha (the icons) as RGBA.
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/staged_file.h"
#include "image/png.h"

namespace image {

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

// 8-bit RGBA, for images with alpha.
PngPixels pack_rgba(ImageView view) {
  PngPixels out;
  out.colour_type = PNG_COLOR_TYPE_RGB_ALPHA;
  out.bit_depth = 8;
  out.stride = static_cast<std::size_t>(view.width) * 4;
  out.data.resize(out.stride * static_cast<std::size_t>(view.height));
  png_byte* d = out.data.data();
  for (const std::uint32_t px : view.pixels) {
    *d++ = static_cast<png_byte>(px >> 16);
    *d++ = static_cast<png_byte>(px >> 8);
    *d++ = static_cast<png_byte>(px);
    *d++ = static_cast<png_byte>(px >> 24);
  }
  for (int y = 0; y < view.height; ++y) out.rows.push_back(out.data.data() + y * out.stride);
  return out;
}

// Palette indices by colour: open addressing over a table four times the largest palette, so a
// colour is nearly always found at its first slot (a text-mode frame changes colour every few
// pixels, between the foreground and background of its cells).
class ColourIndex {
 public:
  // The colour's index (0xRRGGBB), added when new; -1 when 256 colours are taken.
  int find_or_add(std::uint32_t rgb, std::vector<std::uint32_t>& colours) {
    const std::uint32_t key = rgb | USED;
    std::size_t slot = slot_of(rgb);
    for (;; slot = (slot + 1) % SLOTS) {
      if (keys_[slot] == key) return indices_[slot];
      if (keys_[slot] == 0) break;
    }
    if (colours.size() == 256) return -1;
    keys_[slot] = key;
    indices_[slot] = static_cast<png_byte>(colours.size());
    colours.push_back(rgb);
    return indices_[slot];
  }

 private:
  static constexpr std::uint32_t USED = 1u << 24;  // marks a taken slot (colours have 24 bits)
  static constexpr std::size_t SLOTS = 1 << 10;    // 4 KiB of keys: in the first-level cache
  static std::size_t slot_of(std::uint32_t rgb) { return (rgb * 2654435761u) >> (32 - 10); }
  std::vector<std::uint32_t> keys_ = std::vector<std::uint32_t>(SLOTS, 0);
  std::vector<png_byte> indices_ = std::vector<png_byte>(SLOTS, 0);
};

PngPixels pack(ImageView view) {
  PngPixels out;
  const auto image = view.pixels;
  const auto width = static_cast<std::size_t>(view.width);
  const auto height = static_cast<std::size_t>(view.height);
  std::vector<std::uint32_t> colours;
  ColourIndex lookup;
  std::vector<png_byte> index(image.size());
  bool indexed = true;
  for (std::size_t i = 0; i < image.size(); ++i) {
    const int k = lookup.find_or_add(image[i] & 0xFFFFFF, colours);
    if (k < 0) {
      indexed = false;
      break;
    }
    index[i] = static_cast<png_byte>(k);
  }

  if (!indexed) {
    out.colour_type = PNG_COLOR_TYPE_RGB;
    out.bit_depth = 8;
    out.stride = width * 3;
    out.data.resize(out.stride * height);
    for (std::size_t i = 0; i < image.size(); ++i) {
      out.data[3 * i] = static_cast<png_byte>(image[i] >> 16);
      out.data[3 * i + 1] = static_cast<png_byte>(image[i] >> 8);
      out.data[3 * i + 2] = static_cast<png_byte>(image[i]);
    }
  } else {
    for (const std::uint32_t c : colours)
      out.palette.push_back(
          {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    if (colours.size() <= 16) {
      // Two pixels a byte, the left one in the high half; an odd last pixel fills a high half.
      out.stride = (width + 1) / 2;
      out.data.resize(out.stride * height);
      for (std::size_t y = 0; y < height; ++y) {
        const png_byte* from = index.data() + y * width;
        png_byte* to = out.data.data() + y * out.stride;
        for (std::size_t x = 0; x + 1 < width; x += 2)
          to[x / 2] = static_cast<png_byte>(from[x] << 4 | from[x + 1]);
        if (width % 2) to[width / 2] = static_cast<png_byte>(from[width - 1] << 4);
      }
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
            bool picture, PngErrors& errors) {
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
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), pixels.bit_depth,
               pixels.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!pixels.palette.empty())
    png_set_PLTE(png, info, pixels.palette.data(), static_cast<int>(pixels.palette.size()));
  if (picture) {
    png_set_pHYs(png, info, phys[0], phys[1], PNG_RESOLUTION_UNKNOWN);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
  } else {
    png_set_compression_level(png, 9);  // small images, written once at build time
  }
  png_write_info(png, info);
  png_write_image(png, pixels.rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool encode_png(std::FILE* file, ImageView image, std::string& error, PngKind kind) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    error = "the image has no pixels";
    return false;
  }
  const bool picture = kind == PngKind::picture;
  PngPixels pixels = picture ? pack(image) : pack_rgba(image);
  PngErrors errors;
  errno = 0;
  const std::uint32_t phys[2] = {phys_x(image), phys_y(image)};
  if (!encode(file, image.width, image.height, phys, pixels, picture, errors)) {
    // libpng's own words for a failed write say less than the system's.
    const bool write_failed = std::strcmp(errors.message, "Write Error") == 0 && errno != 0;
    error = write_failed ? std::strerror(errno) : errors.message;
    return false;
  }
  return true;
}

bool write_png(const std::string& path, ImageView image, std::string& error, PngKind kind) {
  auto file = files::StagedFile::open(path, error);
  if (!file) return false;
  std::string reason;
  if (!encode_png(file->stream(), image, reason, kind)) {
    error = file->error_line(reason);
    return false;  // the staged file goes away with `file`
  }
  return file->commit(error);
}

bool write_png(const std::string& path, const render::Image& image, std::string& error) {
  return write_png(path, render::view(image), error);
}

}  // namespace image
