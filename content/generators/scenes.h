// One function per piece: each draws its scene in pixels and returns the finished cells.
#pragma once
#include "content/generators/cells.h"
#include "content/generators/quantise.h"

namespace blockgen {

CellGrid draw_nordlicht(QuantiseStats& stats);   // block_art_1, 28 rows
CellGrid draw_hafenstadt(QuantiseStats& stats);  // block_art_2, 24 rows
CellGrid draw_lotos(QuantiseStats& stats);       // block_art_3, 23 rows

}  // namespace blockgen
