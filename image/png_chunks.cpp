/*
 * Writes and reads PNG chunks over a stdio stream and turns their payload into zlib streams and
 * back. Numbers go through the big-endian helpers, so the bytes do not depend on the host's order.
 * The compressor keeps one zlib state for its lifetime and resets it for each buffer, while
 * reading back sets up a new state per call.
 */
#include "image/png_chunks.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace image::png {

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // High byte first: 720 (0x2D0) goes out as 00 00 02 D0.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::uint32_t get_u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool write_chunk(std::FILE* file, const char (&type)[5], std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> head;
  put_u32(head, static_cast<std::uint32_t>(data.size()));
  // The fifth element of `type` is the literal's terminating zero, which stays out of the file.
  head.insert(head.end(), type, type + 4);
  // The CRC starts at the type; the length field is not part of it.
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
  // zlib's crc32 takes a 32-bit length: long chunks go through in pieces.
  for (std::size_t at = 0; at < data.size();) {
    const auto n = static_cast<uInt>(std::min<std::size_t>(data.size() - at, 1u << 30));
    crc = crc32(crc, data.data() + at, n);
    at += n;
  }
  std::vector<std::uint8_t> tail;
  put_u32(tail, static_cast<std::uint32_t>(crc));
  return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
         (data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size()) &&
         std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

bool read_chunk(std::FILE* file, Chunk& chunk) {
  std::uint8_t head[8];
  if (std::fread(head, 1, 8, file) != 8) return false;
  const std::uint32_t length = get_u32(head);
  // PNG limits a chunk length to 2^31 - 1; checking first keeps a larger value from sizing the
  // buffer.
  if (length > 0x7FFFFFFFu) return false;
  chunk.type.assign(reinterpret_cast<const char*>(head + 4), 4);
  chunk.data.resize(length);
  std::uint8_t crc[4];
  return (length == 0 || std::fread(chunk.data.data(), 1, length, file) == length) &&
         std::fread(crc, 1, 4, file) == 4;
}

struct Deflater::Impl {
  z_stream z{};
};

Deflater::Deflater(int level) : impl_(std::make_unique<Impl>()) {
  // zlib's own strategy finds the glyph rows a text screen repeats: at level 1 it is both
  // faster and smaller than run-length matching alone.
  if (deflateInit2(&impl_->z, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib cannot start a compressor");
}

Deflater::~Deflater() { deflateEnd(&impl_->z); }

void Deflater::compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  z_stream& z = impl_->z;
  // Rewinds the state after the previous stream, keeping its level and buffers; it also zeroes
  // total_out, which gives the final size below.
  deflateReset(&z);
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // With deflateBound's room one Z_FINISH call completes the stream, so any other result is an
  // error.
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib cannot compress a frame");
  out.resize(z.total_out);
}

bool inflate_exact(std::span<const std::uint8_t> in, std::size_t size, std::vector<std::uint8_t>& out) {
  out.resize(size);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  // A longer stream runs out of room before its end, and a shorter one ends with total_out below
  // `size`; both fail.
  const bool ok = rc == Z_STREAM_END && z.total_out == size;
  inflateEnd(&z);
  return ok;
}

}  // namespace image::png
