// The processor's view of the PC, as the program's routines use it: IN, OUT, INT, HLT and the
// text memory at B800:0000.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace pc {

inline std::uint8_t inb(std::uint16_t port) { return machine().inb(port); }
inline void outb(std::uint16_t port, std::uint8_t value) { machine().outb(port, value); }
inline void outw(std::uint16_t port, std::uint16_t value) { machine().outw(port, value); }
inline void int86(std::uint8_t number, Regs& regs) { machine().int86(number, regs); }
inline void halt() { machine().halt(); }
// `in al, dx` in a loop while (al & mask) == match; gives the first value that differs.
inline std::uint8_t inb_while(std::uint16_t port, std::uint8_t mask, std::uint8_t match) {
  return machine().poll_while(port, mask, match);
}
inline std::uint16_t* text_segment() { return machine().text_memory(); }
inline FarPtr code_address(InterruptHandler handler) { return machine().code_address(handler); }

}  // namespace pc
