// The thirteen built-in pictures, listed once, in the order they are stored. Everything else
// that names them (the build's list of sources, the picture compiler, the tools and the tests)
// reads this list; the compiler's output holds PictureBlocks (content/pictures.h) to it.
//
//   X(name, stored_rows, entry, shown_rows, label)
//     name         the source content/NAME.pic and the field of PictureBlocks
//     stored_rows  rows in its block
//     entry        the menu entry that opens it; -1 for the menu picture itself
//     shown_rows   rows the viewer shows (the entry's picture_rows; the menu's 25)
//     label        its label on the menu
#pragma once

// clang-format off
#define VELQ_PICTURES(X)                                 \
  X(menu,         25,  -1,  25, "Menu")                  \
  X(editorial,    47,   0,  47, "Editorial")             \
  X(tutorial,     130,  2, 130, "Tutorial")              \
  X(results,      36,   1,  36, "Results")               \
  X(hall_of_fame, 45,   3,  45, "Hall of Fame")          \
  X(block_art_1,  28,   9,  23, "Nordlicht")             \
  X(block_art_2,  24,  10,  24, "Hafenstadt")            \
  X(block_art_3,  23,  11,  23, "Lotos")                 \
  X(plain_art_1,  23,   4,  23, "Dampflok")              \
  X(plain_art_2,  23,   5,  23, "Eule")                  \
  X(plain_art_3,  21,   6,  21, "Ritter")                \
  X(plain_art_4,  24,   7,  24, "Katze")                 \
  X(plain_art_5,  22,   8,  22, "Clown")
// clang-format on
