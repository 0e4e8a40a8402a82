/*
 * Writes packed pixels to a PNG through libpng, with the target replaced only once the encoding
 * has succeeded. The writer unpacks the pixels into bytes and row pointers, opens a staged file
 * and hands all of it to the encoder. A libpng error is copied into a buffer the writer owns, and
 * control jumps back into the encoder, which frees its structs and reports failure.
 */
#include "content/look/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "render/staged_file.h"

namespace look {

namespace {

struct PngErrors {
  char message[256] = "";
};

// libpng requires that this never returns. The text is copied before the jump and cut to fit the
// buffer, so it can still be read after libpng's structs are gone.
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
  // A null info skips setjmp; otherwise each later libpng error lands here a second time. Neither
  // png nor info changes after setjmp, so both still hold valid values for the cleanup.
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

}  // namespace

bool write_png_file(const std::string& path, const PixelImage& image, bool with_alpha, std::string& error) {
  const int channels = with_alpha ? 4 : 3;
  const auto w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
  // The signs are tested before the size, since a negative dimension would have become a huge
  // unsigned number above.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != w * h) {
    error = "cannot write '" + path + "': the image has no pixels or the wrong number of them";
    return false;
  }
  std::vector<png_byte> data(w * h * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < w * h; ++i) {
    const std::uint32_t px = image.pixels[i];
    png_byte* out = &data[i * static_cast<std::size_t>(channels)];
    // The casts keep the low byte only: 0x80FF4000 gives 255, 64, 0, and 128 for alpha.
    out[0] = static_cast<png_byte>(px >> 16);
    out[1] = static_cast<png_byte>(px >> 8);
    out[2] = static_cast<png_byte>(px);
    if (with_alpha) out[3] = static_cast<png_byte>(px >> 24);
  }
  std::vector<png_bytep> rows(h);
  // The row pointers lead into data, which must not be resized until the encoder is done.
  for (std::size_t y = 0; y < h; ++y) rows[y] = data.data() + y * w * static_cast<std::size_t>(channels);

  // Staged beside the target and renamed into place, so a failed write leaves what was there.
  auto file = render::StagedFile::open(path, error);
  if (!file) return false;
  PngErrors errors;
  if (!encode(file->stream(), image, channels, rows, errors)) {
    error = "cannot write '" + path + "': " + errors.message;
    return false;  // the staged file is dropped
  }
  return file->commit(error);
}

}  // namespace look
