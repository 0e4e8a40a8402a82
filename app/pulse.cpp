/*
 * Fades the red of colour 5 by one level a call, with pulse_phase choosing which fade follows when
 * one reaches its end.
 */
#include "app/pulse.h"

#include "machine/display.h"

std::uint8_t pulse_state = PULSE_FADE_DOWN;
std::uint16_t pulse_phase = 0;
std::uint8_t pulse_level = PULSE_START_LEVEL;

void pulse_fade_up() {
  if (pulse_level >= PULSE_MAX_LEVEL) {
    pulse_state = PULSE_ADVANCE;
    return;
  }
  ++pulse_level;
  set_colour5(pulse_level, 0, 0);
}

void pulse_fade_down() {
  if (pulse_level == 0) {
    pulse_state = PULSE_ADVANCE;
    return;
  }
  --pulse_level;
  set_colour5(pulse_level, 0, 0);
}

void pulse_step() {
  if (pulse_state == PULSE_ADVANCE) {
    ++pulse_phase;
    if (pulse_phase == 1) {
      pulse_state = PULSE_FADE_UP;
    } else if (pulse_phase == 2) {
      pulse_state = PULSE_FADE_DOWN;
    } else {
      // The state stays PULSE_ADVANCE, so the next call makes the phase 1 and starts the fade up,
      // one call later.
      pulse_phase = 0;
    }
    return;
  }
  if (pulse_state == PULSE_FADE_UP) {
    pulse_fade_up();
  } else if (pulse_state == PULSE_FADE_DOWN) {
    pulse_fade_down();
  }
}
