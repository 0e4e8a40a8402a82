#pragma once
#include <cstdint>

namespace app {
// The program's entry: takes the machine over, runs the menu, hands it back, says farewell.
// Returns what the farewell print returned; the exit status is its low byte.
std::int16_t main();
// Puts every global the program writes back to the value it has when DOS loads the program
// (app/load_data.cpp holds the list): what running it again from its start needs, as a fresh
// load from disk would give. Nothing the program does reads or calls it.
void load_data();
}  // namespace app
