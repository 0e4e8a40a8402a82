// What a terminal too small for the screen shows instead: what is needed, what there is, and
// how to go on, fitted to the terminal so that both sizes always show whole.
#pragma once
#include <string>
#include <vector>

namespace host::terminal {

// Lines of at most `columns` characters, at most `rows` of them (at least one), word-wrapped
// from the longest wording that fits; when none fits, the shortest, cut to the width.
std::vector<std::string> size_message(int columns, int rows);

}  // namespace host::terminal
