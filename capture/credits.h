// Who made each picture, for the SAUCE records, as content/bible.md tells it. The group is
// Kachelwerk for the pictures of its two organisers; the bible gives the other artists none.
#pragma once
#include <string_view>

namespace capture {

struct Credit {
  std::string_view picture;  // its name in content/picture_list.h
  std::string_view author;
  std::string_view group;
};

inline constexpr Credit CREDITS[] = {
    {"menu", "Zeilenbruch", "Kachelwerk"},
    {"editorial", "Tintenfisch", "Kachelwerk"},
    {"tutorial", "Halbblock", ""},
    {"results", "Zeilenbruch", "Kachelwerk"},
    {"hall_of_fame", "Zeilenbruch", "Kachelwerk"},
    {"block_art_1", "Polarfuchs", ""},
    {"block_art_2", "Nebelhorn", ""},
    {"block_art_3", "Seerose", ""},
    {"plain_art_1", "Kohlenklau", ""},
    {"plain_art_2", "Nachtmahr", ""},
    {"plain_art_3", "Eisenfaust", ""},
    {"plain_art_4", "Fellnase", ""},
    {"plain_art_5", "Pixelpeter", ""},
};

// The day of the show at Funkenflug 97, where the pack's pictures were first seen.
inline constexpr std::string_view PARTY_DATE = "19970329";

}  // namespace capture
