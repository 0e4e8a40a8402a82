/*
 * Builds the SAUCE record that the picture formats append to their data, writing fields one after
 * another at fixed widths.
 */
#include "capture/sauce.h"

#include <algorithm>

namespace capture {

namespace {

// A fixed-width field: the text cut to `width`, padded with `pad`.
void field(std::string& out, std::string_view text, std::size_t width, char pad) {
  const std::string_view cut = text.substr(0, std::min(width, text.size()));
  out += cut;
  out.append(width - cut.size(), pad);
}

// Lowest byte first, whatever the machine's own order: 0x1234 in two bytes is 34 12.
void little(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

}  // namespace

// The widths must add up to 128 after the 0x1A: 7 + 35 + 20 + 20 + 8 + 4 + 1 + 1 + 8 + 1 + 1 + 22.
std::string sauce_tail(const Sauce& s) {
  std::string out = "\x1A";
  out += "SAUCE00";
  field(out, s.title, 35, ' ');
  field(out, s.author, 20, ' ');
  field(out, s.group, 20, ' ');
  field(out, s.date, 8, ' ');
  little(out, s.file_size, 4);
  out += static_cast<char>(s.data_type);
  out += static_cast<char>(s.file_type);
  for (const std::uint16_t t : s.tinfo) little(out, t, 2);
  out += '\0';  // no comment block
  out += static_cast<char>(s.flags);
  field(out, s.tinfos, 22, '\0');
  return out;
}

}  // namespace capture
