// The thirteen built-in pictures, in the order they are stored: one block each, every block
// a whole number of paragraphs, rows of 80 cells, top row first.
#pragma once
#include "machine/types.h"

struct PictureBlocks {
  alignas(16) TextCell menu[25 * 80];
  alignas(16) TextCell editorial[47 * 80];
  alignas(16) TextCell tutorial[130 * 80];
  alignas(16) TextCell results[36 * 80];
  alignas(16) TextCell hall_of_fame[45 * 80];
  alignas(16) TextCell block_art_1[28 * 80];  // entry 9: 23 rows counted
  alignas(16) TextCell block_art_2[24 * 80];  // entry 10
  alignas(16) TextCell block_art_3[23 * 80];  // entry 11
  alignas(16) TextCell plain_art_1[23 * 80];  // entry 4
  alignas(16) TextCell plain_art_2[23 * 80];  // entry 5
  alignas(16) TextCell plain_art_3[21 * 80];  // entry 6
  alignas(16) TextCell plain_art_4[24 * 80];  // entry 7
  alignas(16) TextCell plain_art_5[22 * 80];  // entry 8
};

extern const PictureBlocks picture_blocks;

// The menu picture: 25 rows, 2000 cells.
extern const TextCell* const menu_picture;
