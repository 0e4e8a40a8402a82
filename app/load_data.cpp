// The program's data as DOS loads it: every global the program writes, with the value its
// image gives it. The copy is taken during start-up, before main: these globals are all
// constant-initialised, so they hold their load-time values before any code runs.
#include "app/main.h"
#include "app/pulse.h"
#include "machine/input_delay.h"
#include "machine/keyboard.h"

namespace {

struct Data {
  std::uint8_t pulse_state, pulse_level, input_delay;
  std::uint16_t pulse_phase, keyboard_installed;
  pc::FarPtr old_keyboard_vector;
  std::uint8_t key_state[128];
};

Data current() {
  Data d{::pulse_state,
         ::pulse_level,
         ::input_delay,
         ::pulse_phase,
         ::keyboard_installed,
         ::old_keyboard_vector,
         {}};
  for (int i = 0; i < 128; ++i) d.key_state[i] = ::key_state[i];
  return d;
}

const Data loaded = current();

}  // namespace

void app::load_data() {
  ::pulse_state = loaded.pulse_state;
  ::pulse_level = loaded.pulse_level;
  ::pulse_phase = loaded.pulse_phase;
  ::input_delay = loaded.input_delay;
  ::keyboard_installed = loaded.keyboard_installed;
  ::old_keyboard_vector = loaded.old_keyboard_vector;
  for (int i = 0; i < 128; ++i) ::key_state[i] = loaded.key_state[i];
}
