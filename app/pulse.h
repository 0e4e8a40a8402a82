// The highlight pulse: the red of colour 5 fades from black to full red and back, a step a frame.
#pragma once
#include <cstdint>

inline constexpr std::uint8_t PULSE_ADVANCE = 0;
inline constexpr std::uint8_t PULSE_FADE_UP = 1;
inline constexpr std::uint8_t PULSE_FADE_DOWN = 2;
inline constexpr std::uint8_t PULSE_START_LEVEL = 0x2F;
inline constexpr std::uint8_t PULSE_MAX_LEVEL = 63;

extern std::uint8_t pulse_state;
extern std::uint16_t pulse_phase;
extern std::uint8_t pulse_level;

void pulse_step();
void pulse_fade_up();
void pulse_fade_down();
