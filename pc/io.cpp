/*
 * Forwards port, interrupt and wait calls to the machine current_pc() returns, so a PcScope must
 * be alive or they throw std::logic_error.
 */
#include "pc/io.h"

#include "pc/emulated_pc.h"

namespace pc {

std::uint8_t inb(std::uint16_t port) { return current_pc().inb(port); }
void outb(std::uint16_t port, std::uint8_t value) { current_pc().outb(port, value); }
void outw(std::uint16_t port, std::uint16_t value) { current_pc().outw(port, value); }
void int86(std::uint8_t number, Regs& regs) { current_pc().int86(number, regs); }
void halt() { current_pc().halt(); }
std::uint8_t inb_while(std::uint16_t port, std::uint8_t mask, std::uint8_t match) {
  return current_pc().poll_while(port, mask, match);
}
// Points straight into that machine's VGA text array: writes skip the traffic digest, and the
// pointer dies with the machine.
std::uint16_t* text_segment() { return current_pc().text_memory(); }
FarPtr code_address(InterruptHandler handler) { return current_pc().code_address(handler); }

}  // namespace pc
