// What the processor gives a program: far addresses, the register set of a software interrupt,
// and interrupt handlers.
#pragma once
#include <cstdint>

namespace pc {

struct FarPtr {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// The registers a software interrupt sees and returns.
struct Regs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, ds = 0, es = 0;
  std::uint8_t al() const { return ax & 0xFF; }
  std::uint8_t ah() const { return ax >> 8; }
  std::uint8_t bl() const { return bx & 0xFF; }
  std::uint8_t bh() const { return bx >> 8; }
  std::uint8_t cl() const { return cx & 0xFF; }
  std::uint8_t ch() const { return cx >> 8; }
  std::uint8_t dl() const { return dx & 0xFF; }
  std::uint8_t dh() const { return dx >> 8; }
};

// An interrupt handler: a routine the processor enters with interrupts disabled.
using InterruptHandler = void (*)();

}  // namespace pc
