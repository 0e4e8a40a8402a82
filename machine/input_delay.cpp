/*
 * Defines the shared counter, zero at first so no key handling is skipped.
 */
#include "machine/input_delay.h"

std::uint8_t input_delay = 0;
