// The program's shared key-repeat counter: the menu sets it after every action, the viewer's
// scroll loop after a move.
#pragma once
#include <cstdint>

// Passes in which the menu loop or the viewer's scroll loop skip their key handling.
extern std::uint8_t input_delay;
