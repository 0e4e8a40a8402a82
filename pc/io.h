// The processor's view of the PC, as the program's routines use it: IN, OUT, INT, HLT and the
// text memory at B800:0000. This is all of the emulated PC the program sees.
#pragma once
#include <cstdint>

#include "pc/cpu.h"

namespace pc {

std::uint8_t inb(std::uint16_t port);
void outb(std::uint16_t port, std::uint8_t value);
void outw(std::uint16_t port, std::uint16_t value);
void int86(std::uint8_t number, Regs& regs);
// HLT: sleep until the next interrupt or retrace edge.
void halt();
// `in al, dx` in a loop while (al & mask) == match; gives the first value that differs.
std::uint8_t inb_while(std::uint16_t port, std::uint8_t mask, std::uint8_t match);
// The 32 KiB of text memory at segment B800, as words.
std::uint16_t* text_segment();
// The far address at which a routine of the program is entered, for interrupt vectors.
FarPtr code_address(InterruptHandler handler);

}  // namespace pc
