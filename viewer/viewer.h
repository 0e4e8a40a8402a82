#pragma once
#include <cstdint>

#include "machine/types.h"

// Shows a picture until Enter or Esc: still when it fits the screen, scrolled when taller.
void view_picture(const TextCell* picture, std::uint8_t rows);
