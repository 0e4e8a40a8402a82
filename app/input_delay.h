#pragma once
#include <cstdint>

// Passes in which the menu loop or the viewer's scroll loop skip their key handling.
extern std::uint8_t input_delay;
