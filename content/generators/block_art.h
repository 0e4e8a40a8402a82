// The three colour-block pieces of the pack, drawn by their scenes and written as sources.
#pragma once
#include <string>
#include <vector>

#include "content/generators/cells.h"
#include "content/generators/quantise.h"

namespace blockgen {

struct Piece {
  std::string name;   // the picture's name, also its file name without ".pic"
  std::string scene;  // the source file of its scene, named in the generated file's comment
  CellGrid cells;
  QuantiseStats stats;
};

// block_art_1 "Nordlicht" (28 rows: 23 shown, then blank rows and a caption), block_art_2
// "Hafenstadt" (24 rows), block_art_3 "Lotos" (23 rows).
std::vector<Piece> draw_block_art();

// The canonical source text of a piece.
std::string source_of(const Piece& piece);

}  // namespace blockgen
