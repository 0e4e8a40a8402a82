// The pieces of a PNG file written by hand: chunks with their CRC, big-endian fields, and
// zlib streams (compressed and read back) for the image data.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace image::png {

inline constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v);
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v);
std::uint32_t get_u32(const std::uint8_t* p);

// Writes one chunk: length, type, data, CRC of type and data. Returns false on a write error.
bool write_chunk(std::FILE* file, const char (&type)[5], std::span<const std::uint8_t> data);

// One chunk read back from a file written by write_chunk; false at the end or on a bad chunk.
struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};
bool read_chunk(std::FILE* file, Chunk& chunk);

// A reusable zlib compressor with fixed settings, so the same input gives the same bytes.
class Deflater {
 public:
  explicit Deflater(int level);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses `in` into one zlib stream, replacing `out`'s contents.
  void compress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads a zlib stream back; returns false when it is malformed or not `size` bytes long.
bool inflate_exact(std::span<const std::uint8_t> in, std::size_t size, std::vector<std::uint8_t>& out);

}  // namespace image::png
