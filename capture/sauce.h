// SAUCE, the art scene's record of a file's title, author, group, date and how to show it:
// 128 bytes at the end of the file, after an end-of-file character (0x1A).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace capture {

struct Sauce {
  std::string title;            // up to 35 characters
  std::string author;           // up to 20
  std::string group;            // up to 20
  std::string date;             // CCYYMMDD
  std::uint32_t file_size = 0;  // of the data before the record
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  std::array<std::uint16_t, 4> tinfo{};
  std::uint8_t flags = 0;
  std::string tinfos;  // up to 22, e.g. the font's name
};

inline constexpr std::uint8_t SAUCE_BINARY_TEXT = 5;  // FileType: the width in columns / 2
inline constexpr std::uint8_t SAUCE_XBIN = 6;
// Flags of character and binary text: bit 0 iCE colours (bit 7 a bright background, not
// blink), bits 1-2 letter spacing (2: 9 pixels), bits 3-4 aspect (1: made for a legacy
// display with tall pixels, to be stretched on square ones).
inline constexpr std::uint8_t SAUCE_NINE_PIXEL_SPACING = 2 << 1;
inline constexpr std::uint8_t SAUCE_LEGACY_ASPECT = 1 << 3;
// The name viewers know the VGA's 9x16 code page 437 font by.
inline constexpr std::string_view SAUCE_VGA_FONT = "IBM VGA";

// The end-of-file character and the 128-byte record, to append to the data.
std::string sauce_tail(const Sauce& s);

}  // namespace capture
