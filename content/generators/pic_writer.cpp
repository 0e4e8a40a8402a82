/*
 * Turns a cell grid into text in two passes. The first checks the cells and counts attributes,
 * from which the legend and the default key are settled; the second writes the header and then the
 * two layers, one line per row even when a row is stripped to nothing. The keys have to be
 * complete before the attribute layer, because its lines are trimmed and spelled through them.
 */
#include "content/generators/pic_writer.h"

#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "text/cp437.h"
#include "text/utf8.h"

namespace blockgen {

namespace {

// Keys in the order they are handed out; '.' stands for the zero cells.
constexpr std::string_view KEYS =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!$%&*+-/:;<=>?@^_~|()[]{},'\"`\\";

std::string hex2(unsigned v) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
  return buf;
}

}  // namespace

std::string write_pic(std::string_view name, const CellGrid& cells, const std::vector<std::string>& comment) {
  std::map<std::uint8_t, int> used;  // attribute -> cells
  for (int row = 0; row < cells.rows(); ++row)
    for (int x = 0; x < 80; ++x) {
      const Cell c = cells.at(x, row);
      if ((c.ch == 0) != (c.attr == 0))
        throw std::invalid_argument(std::string(name) + ": row " + std::to_string(row) + " column " +
                                    std::to_string(x) +
                                    ": a zero attribute and a zero character only go together");
      ++used[c.attr];
    }
  std::map<std::uint8_t, char> key;
  std::size_t next = 0;
  // The map runs in ascending order, so keys follow the attribute number and not the place in the
  // picture: attributes 07 and 1F alone get a and b. Attribute 0 takes no letter.
  for (const auto& [attr, count] : used) {
    if (attr == 0) {
      key[attr] = '.';
      continue;
    }
    if (next >= KEYS.size()) throw std::invalid_argument(std::string(name) + ": too many attributes");
    key[attr] = KEYS[next++];
  }

  // The default key: the attribute that ends most rows, so most attribute lines come out short.
  std::map<std::uint8_t, int> ends;
  for (int row = 0; row < cells.rows(); ++row) ++ends[cells.at(79, row).attr];
  // Needs at least one row. On a tie the lowest attribute stays the default, as only a larger
  // count replaces it.
  std::uint8_t fallback = ends.begin()->first;
  for (const auto& [attr, count] : ends)
    if (count > ends[fallback]) fallback = attr;
  const char default_key = key[fallback];

  std::string out;
  for (const auto& line : comment) out += "# " + line + "\n";
  out += "picture " + std::string(name) + "\n";
  out += "rows " + std::to_string(cells.rows()) + "\n";
  out += "legend";
  // Only the word "legend" ends in a small d, as hex2 writes capitals; so the first entry follows
  // one space and later ones two.
  for (const auto& [attr, k] : key) out += std::string(out.back() == 'd' ? " " : "  ") + k + " " + hex2(attr);
  out += "\n";
  out += std::string("default ") + default_key + "\n";
  out += "glyphs\n";
  for (int row = 0; row < cells.rows(); ++row) {
    // Trailing spaces go whatever their colour, since the attribute layer still records it.
    int end = 80;
    while (end > 0 && cp437::to_unicode[cells.at(end - 1, row).ch] == U' ') --end;
    std::string line;
    for (int x = 0; x < end; ++x) utf8::append(line, cp437::to_unicode[cells.at(x, row).ch]);
    out += line + "\n";
  }
  out += "attributes\n";
  for (int row = 0; row < cells.rows(); ++row) {
    int end = 80;
    while (end > 0 && key[cells.at(end - 1, row).attr] == default_key) --end;
    std::string line;
    for (int x = 0; x < end; ++x) line += key[cells.at(x, row).attr];
    out += line + "\n";
  }
  return out;
}

}  // namespace blockgen
