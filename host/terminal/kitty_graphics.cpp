#include "host/terminal/kitty_graphics.h"

#include <zlib.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace host::terminal {
namespace {

constexpr std::size_t CHUNK = 4096;  // the largest base64 payload one command may carry

std::string base64(const std::vector<unsigned char>& data) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += digits[(v >> 6) & 63];
    out += digits[v & 63];
  }
  if (i < data.size()) {
    const bool two = i + 1 < data.size();
    const unsigned v = (data[i] << 16) | (two ? data[i + 1] << 8 : 0);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += two ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<unsigned char> compressed_rgb(const PixelRect& image) {
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.at(x, y);
      rgb.push_back(static_cast<unsigned char>(p >> 16));
      rgb.push_back(static_cast<unsigned char>(p >> 8));
      rgb.push_back(static_cast<unsigned char>(p));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<unsigned char> out(size);
  // Level 1: the rectangles are small and flat, and a frame must not wait on the compressor.
  if (compress2(out.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), 1) != Z_OK)
    throw std::runtime_error("zlib could not compress a picture");
  out.resize(size);
  return out;
}

// One command, its payload split over as many chunks as it needs; the chunks after the first
// carry only whether more follow, unless `every_chunk`: a frame's edit is placed by the keys
// of the chunk that completes it in kitty itself, which stretches it over the whole picture
// otherwise; a terminal that reads only the first chunk's keys finds the same ones there.
std::string command(const std::string& keys, const PixelRect& image, bool every_chunk = false) {
  const std::string payload = base64(compressed_rgb(image));
  std::string out;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(CHUNK, payload.size() - at);
    const bool more = at + n < payload.size();
    out += "\x1b_G";
    if (at == 0 || every_chunk) out += keys + ',';
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, n);
    out += "\x1b\\";
    at += n;
  } while (at < payload.size());
  return out;
}

std::string size_keys(const PixelRect& image) {
  return "f=24,o=z,s=" + std::to_string(image.width) + ",v=" + std::to_string(image.height);
}

}  // namespace

std::string kitty_query(std::uint32_t id) {
  return "\x1b_Gi=" + std::to_string(id) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
}

std::string kitty_show(std::uint32_t id, const PixelRect& image, int columns, int rows) {
  return command("a=T,q=2,C=1,i=" + std::to_string(id) + ',' + size_keys(image) +
                     ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows),
                 image);
}

std::string kitty_update(std::uint32_t id, const PixelRect& rect, int x, int y) {
  // Frame 1 (the picture itself) edited in place, then made the one shown again.
  return command("a=f,q=2,r=1,i=" + std::to_string(id) + ',' + size_keys(rect) + ",x=" + std::to_string(x) +
                     ",y=" + std::to_string(y),
                 rect, true) +
         "\x1b_Ga=a,q=2,c=1,i=" + std::to_string(id) + "\x1b\\";
}

std::string kitty_remove(std::uint32_t id) { return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(id) + "\x1b\\"; }

}  // namespace host::terminal
