// The page's Pack panel: each picture's credits and files, made here on request. The page reads
// the result from velq_pack_data() / velq_pack_size() right after each call.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture/pack_files.h"

namespace {

// The last answer, until the next call: a file's bytes, or a picture's pixels (the page's
// memory holds one picture at a time: the tutorial's are 6 MB).
std::string result;
std::vector<std::uint32_t> pixels;
bool answer_is_pixels = false;

const capture::Picture* picture(int i) {
  static const auto pictures = capture::pack_pictures();
  return i >= 0 && static_cast<std::size_t>(i) < pictures.size() ? &pictures[static_cast<std::size_t>(i)]
                                                                 : nullptr;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int velq_pack_count() { return static_cast<int>(capture::pack_pictures().size()); }

// Picture i's label, author, group, date (CCYYMMDD) and rows, separated by tabs.
EMSCRIPTEN_KEEPALIVE int velq_pack_credits(int i) {
  const capture::Picture* p = picture(i);
  if (p == nullptr) return 0;
  answer_is_pixels = false;
  result = std::string(p->title) + "\t" + std::string(p->author) + "\t" + std::string(p->group) + "\t" +
           std::string(p->date) + "\t" + std::to_string(p->rows);
  return 1;
}

// Picture i as kind 0: binary text (.bin), 1: ANSI (.ans), 2: its whole picture's pixels
// (R, G, B, A bytes, 720 wide, 16 rows a text row), for the page to make the PNG of.
EMSCRIPTEN_KEEPALIVE int velq_pack_file(int i, int kind) {
  const capture::Picture* p = picture(i);
  if (p == nullptr) return 0;
  result.clear();
  result.shrink_to_fit();
  pixels.clear();
  pixels.shrink_to_fit();
  answer_is_pixels = kind == 2;
  if (kind == 0) {
    result = capture::pack_file(*p, capture::PackFormat::BinaryText);
  } else if (kind == 1) {
    result = capture::pack_file(*p, capture::PackFormat::Ansi);
  } else if (kind == 2) {
    pixels = render::render_whole(p->cells, p->rows).pixels;
    // 0xFFRRGGBB to R, G, B, A bytes in memory (little-endian: 0xAABBGGRR), in place.
    for (std::uint32_t& px : pixels) px = (px & 0xFF00FF00u) | (px >> 16 & 0xFFu) | (px & 0xFFu) << 16;
  } else {
    return 0;
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* velq_pack_data() {
  return answer_is_pixels ? reinterpret_cast<const char*>(pixels.data()) : result.data();
}
EMSCRIPTEN_KEEPALIVE int velq_pack_size() {
  return static_cast<int>(answer_is_pixels ? pixels.size() * 4 : result.size());
}

}  // extern "C"
