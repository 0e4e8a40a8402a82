#include "app/menu_entries.h"

#include "content/pictures.h"

// clang-format off
const MenuEntry menu_entries[MENU_ENTRY_COUNT] = {
//  col row res wid rows picture                      left right up down attr
  {  2, 12, 0, 11,  47, picture_blocks.editorial,     0,  0,  0,  1, 0x0F },
  {  2, 13, 0,  9,  36, picture_blocks.results,       1,  1,  0,  3, 0x0F },
  {  2, 15, 0, 10, 130, picture_blocks.tutorial,      2,  2,  3,  4, 0x0F },
  {  2, 14, 0, 14,  45, picture_blocks.hall_of_fame,  3,  3,  1,  2, 0x0F },
  { 20, 20, 0, 10,  23, picture_blocks.plain_art_1,   4,  5,  2,  9, 0x02 },
  { 31, 20, 0,  6,  23, picture_blocks.plain_art_2,   4,  6,  2,  9, 0x02 },
  { 38, 20, 0,  8,  21, picture_blocks.plain_art_3,   5,  7,  2,  9, 0x02 },
  { 47, 20, 0,  7,  24, picture_blocks.plain_art_4,   6,  8,  2,  9, 0x02 },
  { 55, 20, 0,  7,  22, picture_blocks.plain_art_5,   7,  8,  2,  9, 0x02 },
  { 24, 22, 0, 11,  23, picture_blocks.block_art_1,   9, 10,  4,  9, 0x02 },
  { 36, 22, 0, 12,  24, picture_blocks.block_art_2,   9, 11,  4, 10, 0x02 },
  { 49, 22, 0,  7,  23, picture_blocks.block_art_3,  10, 11,  4, 11, 0x02 },
};
// clang-format on
