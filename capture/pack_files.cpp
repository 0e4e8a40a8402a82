/*
 * Gathers the pack's pictures with their credits and turns one into the bytes of a chosen format.
 * pack_pictures() supplies the Picture values, pack_file() hands one to that format's encoder, and
 * pack_extension() gives the matching suffix, so a new format needs a case in both switches.
 */
#include "capture/pack_files.h"

#include "capture/ansi_formats.h"
#include "capture/credits.h"
#include "content/picture_spans.h"
#include "render/font.h"
#include "render/vga_colours.h"

namespace capture {

std::array<Picture, content::PICTURES.size()> pack_pictures() {
  std::array<Picture, content::PICTURES.size()> out{};
  const auto pictures = content::named_pictures();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const content::NamedPicture& named = pictures[i];
    // Paired by position alone: reordering either table without the other would credit the wrong
    // artist.
    const Credit& credit = CREDITS[i];  // in the same order
    // Picture holds views, so the cells and strings must outlive the returned array.
    out[i] = {named.cells,   named.info->shown_rows, named.info->label,
              credit.author, credit.group,           PARTY_DATE};
  }
  return out;
}

std::string pack_file(const Picture& p, PackFormat format) {
  switch (format) {
    case PackFormat::BinaryText:
      return binary_text(p);
    case PackFormat::XBin:
      return xbin(p, start_up_palette(), render::font_glyphs);
    case PackFormat::Ansi:
      return ansi_text(p);
    case PackFormat::Utf8Ansi: {
      const auto palette = start_up_palette();
      std::array<std::uint32_t, 16> colours{};
      for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = render::dac_colour(palette[i]);
      return utf8_ansi_text(p, colours);
    }
  }
  // Reached only with a value outside the enumerators.
  return {};
}

std::string_view pack_extension(PackFormat format) {
  switch (format) {
    case PackFormat::BinaryText:
      return ".bin";
    case PackFormat::XBin:
      return ".xb";
    case PackFormat::Ansi:
      return ".ans";
    case PackFormat::Utf8Ansi:
      return ".utf8.ans";
  }
  return "";
}

}  // namespace capture
