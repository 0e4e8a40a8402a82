// Cells back to source text, in the canonical form the sources are kept in.
#include <cstdio>

#include "content/compiler/pic_source.h"
#include "content/compiler/picture_table.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace pic {

// Builds two layers, glyphs and attribute keys, a line for each row. Bad cells are collected
// instead of stopping at the first, so one run reports them all; the text is filled in only when
// there are none.
DecompileResult decompile(const Header& header, std::span<const TextCell> cells) {
  DecompileResult result;
  const std::size_t expected = static_cast<std::size_t>(header.rows) * COLUMNS;
  // Checked before the loops, which index cells by row and column without a further test.
  if (cells.size() != expected) {
    result.errors.push_back("there are " + std::to_string(cells.size()) + " cells, the header asks for " +
                            std::to_string(expected));
    return result;
  }
  auto where = [](int r, int c, unsigned ch, unsigned attr) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "row %d column %d (character %02X, attribute %02X): ", r, c, ch, attr);
    return std::string(buf);
  };
  std::string glyphs, attrs;
  for (int r = 0; r < header.rows; ++r) {
    std::string g, a;
    std::size_t a_keep = 0;  // the attribute row's length without its trailing default keys
    for (int c = 0; c < COLUMNS; ++c) {
      const TextCell cell = cells[static_cast<std::size_t>(r) * COLUMNS + c];
      const unsigned ch = cell & 0xFF, attr = cell >> 8;
      if ((ch == 0) != (attr == 0)) {
        result.errors.push_back(where(r, c, ch, attr) + "character 0 and attribute 0 go only together");
        continue;
      }
      const auto key = header.key_of_attr[attr];
      if (!key) {
        result.errors.push_back(where(r, c, ch, attr) + "the attribute is not in the legend");
        continue;
      }
      // The blank cell 0/0 is written as a space too; its attribute key tells it from a real one.
      utf8::append(g, attr == 0 ? U' ' : cp437::to_unicode[ch]);
      a += *key;
      // Remembers the length up to the last key that is not the default: with default k, the row
      // aabkk keeps 3 keys.
      if (*key != header.default_key) a_keep = a.size();
    }
    // Trailing spaces are padding whatever their attribute; the attribute layer says which.
    std::size_t g_keep = 0;
    // Scans bytes, not characters, which works because no byte of a multi-byte UTF-8 sequence
    // equals a space.
    for (std::size_t i = g.size(); i > 0; --i)
      if (g[i - 1] != ' ') {
        g_keep = i;
        break;
      }
    // With no default key there is nothing to stand for omitted keys, so the row is kept whole.
    if (!header.default_key) a_keep = a.size();
    glyphs += g.substr(0, g_keep) + "\n";
    attrs += a.substr(0, a_keep) + "\n";
  }
  if (result.errors.empty()) result.text = header.text + "glyphs\n" + glyphs + "attributes\n" + attrs;
  return result;
}

}  // namespace pic
