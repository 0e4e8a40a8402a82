/*
 * Encodes a Picture as binary text or XBin. Both lay out the cells through cells_of() and take the
 * common SAUCE fields from sauce_of(), then add what is particular to the format and append the
 * record last. start_up_palette() supplies colours in the form xbin() expects.
 */
#include "capture/scene_formats.h"

#include "pc/vga_state.h"
#include "render/vga_colours.h"

namespace capture {

namespace {

constexpr int COLUMNS = pc::SCREEN_COLUMNS;

std::string cells_of(const Picture& p) {
  std::string out;
  out.reserve(static_cast<std::size_t>(p.rows) * COLUMNS * 2);
  // The length is rows x 160 bytes, 4000 for 25 rows; if the span holds fewer cells, the rest are
  // written as zeros.
  for (std::size_t i = 0; i < static_cast<std::size_t>(p.rows) * COLUMNS; ++i) {
    const std::uint16_t cell = i < p.cells.size() ? p.cells[i] : 0;
    out += static_cast<char>(cell & 0xFF);
    out += static_cast<char>(cell >> 8);
  }
  return out;
}

// data_size must be measured before the record is appended, and for XBin it includes the header,
// palette and font.
Sauce sauce_of(const Picture& p, std::size_t data_size) {
  Sauce s;
  s.title = p.title;
  s.author = p.author;
  s.group = p.group;
  s.date = p.date;
  s.file_size = static_cast<std::uint32_t>(data_size);
  return s;
}

}  // namespace

std::string binary_text(const Picture& p) {
  std::string out = cells_of(p);
  Sauce s = sauce_of(p, out.size());
  s.data_type = SAUCE_BINARY_TEXT;
  s.file_type = COLUMNS / 2;
  s.flags = SAUCE_NINE_PIXEL_SPACING | SAUCE_LEGACY_ASPECT;
  s.tinfos = SAUCE_VGA_FONT;
  return out + sauce_tail(s);
}

std::string xbin(const Picture& p, const std::array<std::array<std::uint8_t, 3>, 16>& palette,
                 std::span<const std::array<std::uint8_t, 16>, 256> font) {
  constexpr std::uint8_t HAS_PALETTE = 0x01, HAS_FONT = 0x02;
  std::string out = "XBIN\x1A";
  auto word = [&](int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
  };
  word(COLUMNS);
  word(p.rows);
  out += static_cast<char>(16);                      // lines a glyph
  // Ends the 11-byte header. The palette takes 48 bytes and the font 4096, so the cells begin at
  // offset 4155.
  out += static_cast<char>(HAS_PALETTE | HAS_FONT);  // blink, 256 characters, uncompressed
  for (const auto& colour : palette)
    for (const std::uint8_t level : colour) out += static_cast<char>(level & 0x3F);
  for (const auto& glyph : font)
    for (const std::uint8_t line : glyph) out += static_cast<char>(line);
  out += cells_of(p);
  Sauce s = sauce_of(p, out.size());
  s.data_type = SAUCE_XBIN;
  return out + sauce_tail(s);
}

std::array<std::array<std::uint8_t, 3>, 16> start_up_palette() {
  pc::VgaState vga;
  vga.reset_mode3();
  std::array<std::array<std::uint8_t, 3>, 16> out{};
  // Looked up through the attribute mapping, because the 16 colours need not be the first 16 DAC
  // entries.
  for (int i = 0; i < 16; ++i) out[i] = vga.dac[render::attribute_dac_index(vga, i)];
  return out;
}

}  // namespace capture
