/*
 * Runs the three scene functions to get their cell grids and statistics, and turns a finished
 * piece into picture source text.
 */
#include "content/generators/block_art.h"

#include "content/generators/pic_writer.h"
#include "content/generators/scenes.h"

namespace blockgen {

std::vector<Piece> draw_block_art() {
  std::vector<Piece> pieces;
  // Each draw function fills the fresh stats it is given while returning its cells, so draw runs
  // before the piece is stored.
  auto add = [&](const char* name, const char* scene, CellGrid (*draw)(QuantiseStats&)) {
    QuantiseStats stats;
    CellGrid cells = draw(stats);
    pieces.push_back({name, scene, std::move(cells), stats});
  };
  add("block_art_1", "scene_nordlicht.cpp", draw_nordlicht);
  add("block_art_2", "scene_hafenstadt.cpp", draw_hafenstadt);
  add("block_art_3", "scene_lotos.cpp", draw_lotos);
  return pieces;
}

std::string source_of(const Piece& piece) {
  return write_pic(piece.name, piece.cells,
                   {"Groundwork by velq-blockgen from content/generators/" + piece.scene + ".",
                    "The committed piece is finished by hand in content/; this is not it."});
}

}  // namespace blockgen
