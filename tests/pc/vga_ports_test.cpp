// The emulated VGA at its ports: the attribute controller's index/data flip-flop and the DAC's
// auto-incrementing indices, as a program that drives them directly finds them.
#include <gtest/gtest.h>

#include <vector>

#include "pc/emulated_pc.h"

namespace {

// Plays short lists of port accesses on a bare emulated PC and checks the VGA state they lead to.
// Reads are compared as they happen; registers are compared after the last access of a case. The
// order within a list is what is being tested, since each access can move the flip-flop or a DAC
// index that the next one depends on.
struct Access {
  bool read;
  std::uint16_t port;
  std::uint8_t value;  // written, or expected from the read
};
Access out(std::uint16_t port, std::uint8_t value) { return {false, port, value}; }
Access in(std::uint16_t port, std::uint8_t expected = 0) { return {true, port, expected}; }

// A register after the accesses: attribute register `index`, or a DAC entry's component.
struct Holds {
  enum { ATTR, DAC } kind;
  // For a DAC entry, component 0 is red, 1 green and 2 blue. Attribute registers have no
  // components and carry a 0 here.
  int index, component;
  std::uint8_t value;
};

}  // namespace

TEST(VgaPorts, AttributeFlipFlopAndDacIndicesStepAsOnAVga) {
  // In the second case the write of 0x01 leaves the flip-flop waiting for data. Without the read
  // of 0x3DA, the 0x02 after it would be stored in register 1 over the 0x11. In the fourth case
  // entry 7 gets only its red; setting index 8 drops the unfinished triple, so 0x0A lands in red
  // and not in green. Six bits are kept of each component: 0xFF becomes 0x3F and 0x40 becomes 0.
  const struct Case {
    const char* what;
    std::vector<Access> accesses;
    // Empty where the reads in the list already do the checking, as for the DAC read index.
    std::vector<Holds> holds;
  } cases[] = {
      {"0x3C0 writes alternate index and data",
       {in(0x3DA, 0x00), out(0x3C0, 0x03), out(0x3C0, 0x33), out(0x3C0, 0x04), out(0x3C0, 0x34)},
       {{Holds::ATTR, 3, 0, 0x33}, {Holds::ATTR, 4, 0, 0x34}}},
      {"a read of 0x3DA makes the next 0x3C0 write an index",
       {in(0x3DA, 0x00), out(0x3C0, 0x01), out(0x3C0, 0x11), out(0x3C0, 0x01), in(0x3DA, 0x00),
        out(0x3C0, 0x02), out(0x3C0, 0x2A)},
       {{Holds::ATTR, 1, 0, 0x11}, {Holds::ATTR, 2, 0, 0x2A}}},
      {"the DAC write index moves on after three components",
       {out(0x3C8, 0x05), out(0x3C9, 0x01), out(0x3C9, 0x02), out(0x3C9, 0x03), out(0x3C9, 0x04),
        out(0x3C9, 0x05), out(0x3C9, 0x06)},
       {{Holds::DAC, 5, 0, 0x01},
        {Holds::DAC, 5, 1, 0x02},
        {Holds::DAC, 5, 2, 0x03},
        {Holds::DAC, 6, 0, 0x04},
        {Holds::DAC, 6, 1, 0x05},
        {Holds::DAC, 6, 2, 0x06}}},
      {"a new write index starts again at red",
       {out(0x3C8, 0x07), out(0x3C9, 0x09), out(0x3C8, 0x08), out(0x3C9, 0x0A), out(0x3C9, 0x0B),
        out(0x3C9, 0x0C)},
       {{Holds::DAC, 7, 0, 0x09},
        {Holds::DAC, 8, 0, 0x0A},
        {Holds::DAC, 8, 1, 0x0B},
        {Holds::DAC, 8, 2, 0x0C}}},
      {"the DAC read index moves on after three components",
       {out(0x3C8, 0x10), out(0x3C9, 0x11), out(0x3C9, 0x12), out(0x3C9, 0x13), out(0x3C9, 0x14),
        out(0x3C9, 0x15), out(0x3C9, 0x16), out(0x3C7, 0x10), in(0x3C9, 0x11), in(0x3C9, 0x12),
        in(0x3C9, 0x13), in(0x3C9, 0x14), in(0x3C9, 0x15), in(0x3C9, 0x16)},
       {}},
      {"DAC components keep six bits",
       {out(0x3C8, 0x20), out(0x3C9, 0xFF), out(0x3C9, 0x40), out(0x3C9, 0x3F)},
       {{Holds::DAC, 0x20, 0, 0x3F}, {Holds::DAC, 0x20, 1, 0x00}, {Holds::DAC, 0x20, 2, 0x3F}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new machine for each case, so no flip-flop position or half-written DAC entry carries
    // over.
    pc::EmulatedPc machine;
    for (std::size_t i = 0; i < c.accesses.size(); ++i) {
      const Access& a = c.accesses[i];
      if (a.read)
        EXPECT_EQ(machine.inb(a.port), a.value) << "access " << i;
      else
        machine.outb(a.port, a.value);
    }
    for (const Holds& h : c.holds) {
      // Taken from the VGA state directly, because reading back through the ports would itself
      // move the indices.
      const std::uint8_t held =
          h.kind == Holds::ATTR ? machine.vga().attr[h.index] : machine.vga().dac[h.index][h.component];
      EXPECT_EQ(held, h.value) << (h.kind == Holds::ATTR ? "attribute register " : "DAC entry ") << h.index
                               << " component " << h.component;
    }
  }
}
