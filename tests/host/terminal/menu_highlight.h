// The menu as a user reads it off a terminal: which labels are there and which one is
// highlighted, found by their text, not by the program's tables. A highlighted label is drawn
// in black on the highlight's red, at whatever level the pulse stands (black included, and the
// dark greys a 256-colour terminal shows for the darkest reds); the others keep a colour of
// their own.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "tests/host/terminal/vterm_screen.h"

namespace velq_test {

// The twelve labels, in the menu's order.
inline constexpr std::array<std::u32string_view, 12> MENU_LABELS = {
    U"Editorial", U"Results", U"Hall of Fame", U"Tutorial",  U"Dampflok",   U"Eule",
    U"Ritter",    U"Katze",   U"Clown",        U"Nordlicht", U"Hafenstadt", U"Lotos"};

inline std::string utf8_of(std::u32string_view s) {
  std::string out;
  for (const char32_t c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "?";  // the labels are ASCII; anything else only shows up in messages
    }
  }
  return out;
}

struct MenuReading {
  int labels_found = 0;     // 12 when the menu is on screen
  std::string highlighted;  // the label highlighted; "" for none, "several" for more than one
};

inline MenuReading read_menu(const VtermScreen& s) {
  MenuReading r;
  for (const std::u32string_view label : MENU_LABELS) {
    for (int row = 0; row < s.rows(); ++row) {
      const std::size_t col = s.line(row).find(label);
      if (col == std::u32string::npos) continue;
      ++r.labels_found;
      bool lit = true;
      for (std::size_t i = 0; i < label.size(); ++i) {
        const ScreenCell c = s.cell(row, static_cast<int>(col + i));
        if (c.glyph == U' ') continue;
        const std::uint32_t r = c.bg >> 16 & 0xFF, g = c.bg >> 8 & 0xFF, b = c.bg & 0xFF;
        lit = lit && c.fg == 0x000000 && r >= g && r >= b;
      }
      if (lit) r.highlighted = r.highlighted.empty() ? utf8_of(label) : "several";
      break;
    }
  }
  return r;
}

// The highlighted label when the whole menu shows ("none" when no label is), else "no menu".
inline std::string highlighted_label(const VtermScreen& s) {
  const MenuReading r = read_menu(s);
  if (r.labels_found != static_cast<int>(MENU_LABELS.size())) {
    return "no menu";
  }
  return r.highlighted.empty() ? "none" : r.highlighted;
}

}  // namespace velq_test
