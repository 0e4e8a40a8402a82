// The program's own keyboard handler: one byte per scan code, 1 while the key is held.
#pragma once
#include <cstdint>

#include "pc/cpu.h"

// Written by keyboard_isr at any moment; every test reads it afresh.
extern volatile std::uint8_t key_state[128];
extern std::uint16_t keyboard_installed;
extern pc::FarPtr old_keyboard_vector;

void install_keyboard();
void remove_keyboard();
void keyboard_isr();
std::uint8_t read_scan_code();
void ack_keyboard();
