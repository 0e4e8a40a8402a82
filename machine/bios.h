// Video BIOS and console runtime calls of the program.
#pragma once
#include <cstdint>

void set_cursor_shape(std::uint8_t start, std::uint8_t end);
void set_video_mode(std::uint8_t mode);
int text_mode(int mode);
void clear_screen();
int print_farewell(const char* format);
// HLT: wait for the next interrupt; key polls call it so they burn no time.
void halt();
