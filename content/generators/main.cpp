// velq-blockgen: draws the groundwork of the three colour-block pieces as picture sources.
//   velq-blockgen [--stats] DIR     writes DIR/block_art_1.pic, DIR/block_art_2.pic, DIR/block_art_3.pic
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <string>

#include "content/generators/block_art.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: velq-blockgen [--stats] DIR\n"
               "  Writes block_art_1.pic, block_art_2.pic and block_art_3.pic into DIR.\n");
  return 2;
}

void print_stats(const blockgen::Piece& p) {
  std::map<std::uint8_t, int> attrs;
  int blocks = 0, cells = 0;
  for (int row = 0; row < p.cells.rows(); ++row)
    for (int x = 0; x < 80; ++x) {
      const auto c = p.cells.at(x, row);
      // Zero cells are counted too, so attribute 0 adds one to the number of attributes wherever a
      // piece has such cells.
      ++attrs[c.attr];
      ++cells;
      // In code page 437, B0 to B2 are the three shades, and DB to DF are the full block and the
      // four half blocks.
      if ((c.ch >= 0xB0 && c.ch <= 0xB2) || (c.ch >= 0xDB && c.ch <= 0xDF)) ++blocks;
    }
  std::fprintf(stderr,
               "%s: %d rows, %zu attributes, %d of %d cells block or shade, "
               "%d bright pairs darkened, %d shades broken at edges\n",
               p.name.c_str(), p.cells.rows(), attrs.size(), blocks, cells, p.stats.bright_pairs,
               p.stats.broken_shades);
}

}  // namespace

int main(int argc, char** argv) {
  bool stats = false;
  const char* dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    // The flag may stand before or after DIR; a second directory, or another argument that starts
    // with '-', ends in the usage text and status 2.
    if (std::strcmp(argv[i], "--stats") == 0)
      stats = true;
    else if (!dir && argv[i][0] != '-')
      dir = argv[i];
    else
      return usage();
  }
  if (!dir) return usage();
  try {
    for (const auto& piece : blockgen::draw_block_art()) {
      const std::string path = std::string(dir) + "/" + piece.name + ".pic";
      // Binary mode keeps each newline a single byte on platforms that would otherwise translate
      // it.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::string text = blockgen::source_of(piece);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      // Closing flushes the buffer, so a write that fails only at the end still shows in the
      // stream state tested next. Pieces finished before a failure stay on disk.
      out.close();
      if (!out) {
        std::fprintf(stderr, "velq-blockgen: cannot write %s\n", path.c_str());
        return 1;
      }
      if (stats) print_stats(piece);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velq-blockgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
