/*
 * Writes an image as an RGBA PNG. The pixels are laid out as raw rows and compressed in memory
 * before the staged file is opened, so a bad image never touches the disk. The target is committed
 * only after every chunk has been written.
 */
#include "content/look/png_file.h"

#include <vector>

#include "render/png_chunks.h"
#include "render/staged_file.h"

namespace look {

bool write_rgba_png(const std::string& path, const PixelImage& image, std::string& error) {
  const auto w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
  // The signs are tested first, as a negative size would have turned into a huge unsigned one.
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() != w * h) {
    error = "cannot write '" + path + "': the image has no pixels or the wrong number of them";
    return false;
  }
  // Each row: filter type 0 (none), then R, G, B, A a pixel.
  std::vector<std::uint8_t> raw;
  // One filter byte and four a pixel: a 2 x 2 image takes 18 bytes.
  raw.reserve(h * (1 + 4 * w));
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t px = image.pixels[y * w + x];
      // The alpha moves from the top byte to the end: 0xFF112233 becomes 11 22 33 FF.
      raw.insert(raw.end(), {static_cast<std::uint8_t>(px >> 16), static_cast<std::uint8_t>(px >> 8),
                             static_cast<std::uint8_t>(px), static_cast<std::uint8_t>(px >> 24)});
    }
  }
  std::vector<std::uint8_t> header, data;
  render::png::put_u32(header, static_cast<std::uint32_t>(w));
  render::png::put_u32(header, static_cast<std::uint32_t>(h));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter choice, not interlaced
  render::png::Deflater(9).compress(raw, data);

  auto file = render::StagedFile::open(path, error);
  if (!file) return false;
  std::FILE* out = file->stream();
  // PNG wants this chunk order; the chain stops at the first failed write.
  const bool written = std::fwrite(render::png::SIGNATURE, 1, sizeof render::png::SIGNATURE, out) == sizeof render::png::SIGNATURE &&
                       render::png::write_chunk(out, "IHDR", header) && render::png::write_chunk(out, "IDAT", data) &&
                       render::png::write_chunk(out, "IEND", {});
  if (!written) {
    error = render::write_error(path);
    return false;  // the staged file is dropped
  }
  return file->commit(error);
}

}  // namespace look
