// Display primitives: frame waits, screen copies, attribute runs, colour 5, fine scroll.
#pragma once
#include <cstdint>

#include "machine/types.h"
#include "pc/cpu.h"

extern const pc::FarPtr video_memory;  // B800:0000

void wait_retrace();
void wait_retrace_end();
void wait_retrace_start();
void show_screen(const TextCell* source);
void show_rows(const TextCell* source, std::uint8_t rows);
void set_attr_run(std::uint8_t column, std::uint8_t row, std::int16_t count, std::uint8_t attribute);
void set_colour5(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void set_fine_scroll(std::uint16_t pan, std::uint8_t row_scan);
