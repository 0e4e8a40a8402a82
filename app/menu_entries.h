// The menu entry table: each entry's highlight run, picture and neighbours.
#pragma once
#include <cstdint>

#include "machine/types.h"

struct MenuEntry {
  std::uint8_t column;
  std::uint8_t row;
  std::uint8_t reserved;
  std::uint8_t width;
  std::uint8_t picture_rows;
  const TextCell* picture;
  std::uint8_t left;
  std::uint8_t right;
  std::uint8_t up;
  std::uint8_t down;
  std::uint8_t normal_attr;
};

inline constexpr int MENU_ENTRY_COUNT = 12;
inline constexpr std::uint8_t HIGHLIGHT_ATTR = 0x50;

extern const MenuEntry menu_entries[MENU_ENTRY_COUNT];
