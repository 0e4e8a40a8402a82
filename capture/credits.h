// Who made each picture, for the SAUCE records, as content/bible.md tells it. The group is
// Kachelwerk for the pictures of its two organisers; the bible gives the other artists none.
#pragma once
#include <array>
#include <string_view>

#include "content/picture_table.h"

namespace capture {

struct Credit {
  std::string_view picture;  // its name in content/picture_list.h, to check the order by
  std::string_view author;
  std::string_view group;
};

// One for each picture, in the stored order of content::PICTURES.
inline constexpr std::array<Credit, content::PICTURES.size()> CREDITS = {{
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
}};

constexpr bool credits_follow_pictures() {
  for (std::size_t i = 0; i < CREDITS.size(); ++i)
    if (CREDITS[i].picture != content::PICTURES[i].name) return false;
  return true;
}
static_assert(credits_follow_pictures(), "CREDITS names every picture, in the order of content::PICTURES");

// The day of the show at Funkenflug 97, where the pack's pictures were first seen.
inline constexpr std::string_view PARTY_DATE = "19970329";

}  // namespace capture
