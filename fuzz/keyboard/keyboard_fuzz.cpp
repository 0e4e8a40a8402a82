// libFuzzer target: any byte stream through the keyboard controller into the program's handler
// leaves every key_state entry 0 or 1, the state of the last byte for its code.
#include <array>
#include <cstdio>
#include <cstdlib>

#include "machine/keyboard.h"
#include "pc/emulated_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::EmulatedPc machine;
  pc::PcScope scope(machine);
  for (auto& k : key_state) k = 0;
  install_keyboard();
  std::array<int, 128> last{};
  for (std::size_t i = 0; i < size; ++i) {
    machine.type_byte(data[i]);
    last[data[i] & 0x7F] = (data[i] & 0x80) != 0 ? 0 : 1;
  }
  for (int e = 0; e < 128; ++e) {
    if (key_state[e] != last[e]) {
      std::fprintf(stderr, "entry %02x is %d, the last byte for it says %d\n", e, key_state[e], last[e]);
      std::abort();
    }
  }
  remove_keyboard();
  if (!(machine.vector(9) == pc::FarPtr{0xE987, 0xF000})) std::abort();
  if (!machine.bios_keyboard_buffer().empty()) std::abort();  // nothing reached the BIOS
  return 0;
}
