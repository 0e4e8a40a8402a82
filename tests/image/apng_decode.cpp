/*
 * Walks a PNG file chunk by chunk and rebuilds the canvas as it stands after each animation frame.
 * An fcTL opens a frame, IDAT or fdAT chunks add its compressed bytes, and the next fcTL or IEND
 * closes it through compose, which paints on the canvas left by the frame before. The first broken
 * rule ends the read with a reason in error, and whatever was decoded until then stays in the
 * result.
 */
#include "tests/image/apng_decode.h"

#include <zlib.h>

#include <cstring>

namespace capture_test {

namespace {

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The caller sizes out to the exact length expected: longer data makes uncompress fail, and
// shorter data is caught by comparing size afterwards.
bool inflate_all(const std::string& in, std::vector<unsigned char>& out) {
  uLongf size = static_cast<uLongf>(out.size());
  return uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(in.data()),
                    static_cast<uLong>(in.size())) == Z_OK &&
         size == out.size();
}

}  // namespace

Decoded decode_apng(const std::string& bytes) {
  Decoded d;
  auto fail = [&](const std::string& why) {
    d.error = why;
    return d;
  };
  if (bytes.size() < 8 || std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) != 0)
    return fail("no PNG signature");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 8;
  std::vector<unsigned char> plte;
  std::vector<std::uint32_t> canvas;
  std::uint32_t sequence = 0;
  DecodedFrame current;
  std::string data;
  bool have_frame = false, ended = false;

  // Finishes the open frame, if there is one; with none open it succeeds, as at the first fcTL. It
  // clears data and have_frame so the next frame starts empty.
  auto compose = [&]() -> bool {
    if (!have_frame) return true;
    const int bpp = d.colour_type == 3 ? 1 : 3;
    // Each row has one filter byte before its pixels: a 16x8 frame takes 8 * (1 + 16) = 136 bytes
    // as palette indices and 8 * (1 + 48) = 392 as RGB.
    std::vector<unsigned char> raw(static_cast<std::size_t>(current.h) * (1 + bpp * current.w));
    if (!inflate_all(data, raw)) return false;
    for (int y = 0; y < current.h; ++y) {
      const unsigned char* row = raw.data() + static_cast<std::size_t>(y) * (1 + bpp * current.w);
      if (row[0] != 0) return false;  // the writer uses no filter
      for (int x = 0; x < current.w; ++x) {
        std::uint32_t px;
        if (bpp == 1) {
          const unsigned i = row[1 + x];
          if (3 * i + 2 >= plte.size()) return false;
          px = std::uint32_t{plte[3 * i]} << 16 | std::uint32_t{plte[3 * i + 1]} << 8 | plte[3 * i + 2];
        } else {
          px = std::uint32_t{row[1 + 3 * x]} << 16 | std::uint32_t{row[2 + 3 * x]} << 8 | row[3 + 3 * x];
        }
        canvas[static_cast<std::size_t>(current.y + y) * d.width + current.x + x] = 0xFF000000u | px;
      }
    }
    current.canvas = canvas;
    d.frames.push_back(current);
    data.clear();
    have_frame = false;
    return true;
  };

  // A chunk is at least 12 bytes: length, type and CRC, 4 each.
  while (at + 12 <= bytes.size() && !ended) {
    const std::uint32_t length = be32(p + at);
    if (at + 12 + length > bytes.size()) return fail("a chunk runs past the end");
    const std::string type(bytes.data() + at + 4, 4);
    const unsigned char* body = p + at + 8;
    // The CRC covers the type and the body but not the length.
    if (crc32(crc32(0, p + at + 4, 4), body, length) != be32(body + length))
      return fail("bad CRC in " + type);
    at += 12 + length;
    if (type == "IHDR") {
      d.width = static_cast<int>(be32(body));
      d.height = static_cast<int>(be32(body + 4));
      d.colour_type = body[9];
      if (body[8] != 8) return fail("not 8 bits a sample");
      canvas.assign(static_cast<std::size_t>(d.width) * d.height, 0xFF000000u);
    } else if (type == "PLTE") {
      plte.assign(body, body + length);
    } else if (type == "pHYs") {
      d.phys =
          std::to_string(be32(body)) + ":" + std::to_string(be32(body + 4)) + " " + std::to_string(body[8]);
    } else if (type == "acTL") {
      d.declared_frames = be32(body);
    } else if (type == "fcTL") {
      // The previous frame must be painted before current is overwritten.
      if (!compose()) return fail("bad image data before fcTL " + std::to_string(sequence));
      // fcTL and fdAT share one count: fcTL 0, then IDAT without a number, fcTL 1, fdAT 2, fcTL 3.
      if (be32(body) != sequence++) return fail("fcTL out of sequence");
      current = {};
      current.w = static_cast<int>(be32(body + 4));
      current.h = static_cast<int>(be32(body + 8));
      current.x = static_cast<int>(be32(body + 12));
      current.y = static_cast<int>(be32(body + 16));
      current.delay_num = body[20] << 8 | body[21];
      current.delay_den = body[22] << 8 | body[23];
      if (body[24] != 0 || body[25] != 0) return fail("a dispose or blend this reader does not do");
      if (current.w <= 0 || current.h <= 0 || current.x + current.w > d.width ||
          current.y + current.h > d.height)
        return fail("a frame outside the canvas");
      if (d.frames.empty() &&
          (current.x != 0 || current.y != 0 || current.w != d.width || current.h != d.height))
        return fail("the first frame does not cover the canvas");
      have_frame = true;
    } else if (type == "IDAT") {
      // The first frame enters d.frames only at the second fcTL, so an empty list means its IDAT
      // chunks may still come.
      if (!have_frame || !d.frames.empty()) return fail("IDAT is not the first frame");
      data.append(reinterpret_cast<const char*>(body), length);
    } else if (type == "fdAT") {
      if (!have_frame || d.frames.empty()) return fail("fdAT without its fcTL");
      if (be32(body) != sequence++) return fail("fdAT out of sequence");
      data.append(reinterpret_cast<const char*>(body) + 4, length - 4);
    } else if (type == "IEND") {
      if (!compose()) return fail("bad image data in the last frame");
      ended = true;
    }
  }
  // Also refuses bytes after IEND, since the loop stops there.
  if (!ended || at != bytes.size()) return fail("no IEND at the end");
  if (d.declared_frames != d.frames.size()) return fail("acTL does not count the frames");
  return d;
}

}  // namespace capture_test
