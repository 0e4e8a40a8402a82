// Writes a grid of cells as a picture source in its canonical form: a legend of one key per
// attribute, the glyph layer and the attribute layer, trailing blanks and default keys stripped.
#pragma once
#include <string>
#include <string_view>

#include "content/generators/cells.h"

namespace blockgen {

// `comment` lines (without '#') go before the header. Throws std::invalid_argument for a cell
// the format cannot hold (a character 0 with an attribute, attribute 0 on a character, or more
// attributes than there are keys).
std::string write_pic(std::string_view name, const CellGrid& cells, const std::vector<std::string>& comment);

}  // namespace blockgen
