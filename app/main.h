#pragma once
#include <cstdint>

namespace app {
// The program's entry: takes the machine over, runs the menu, hands it back, says farewell.
// Returns what the farewell print returned; the exit status is its low byte.
std::int16_t main();
}  // namespace app
