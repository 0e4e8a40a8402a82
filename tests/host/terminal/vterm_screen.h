// A terminal emulator screen for tests: feed it what the host writes, read cells back.
#pragma once
#include <vterm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velq_test {

struct ScreenCell {
  char32_t glyph = 0;
  std::uint32_t fg = 0, bg = 0;  // 0xRRGGBB
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns)
      : rows_(rows), columns_(columns), vt_(vterm_new(rows, columns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // The kitty graphics commands (APC strings starting with G) are left out: libvterm takes their
  // long payloads apart as text, while the terminals that show them keep the text layer as it is.
  void feed(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
      switch (apc_) {
        case Apc::None:
          if (c == '\x1b') {
            apc_ = Apc::Esc;
          } else {
            text.push_back(c);
          }
          break;
        case Apc::Esc:
          if (c == '_') {
            apc_ = Apc::Start;
          } else {
            text.push_back('\x1b');
            if (c == '\x1b') break;  // another Esc: still pending
            text.push_back(c);
            apc_ = Apc::None;
          }
          break;
        case Apc::Start:
          if (c == 'G') {
            apc_ = Apc::Graphics;
          } else {  // another APC string: libvterm's to read
            text += "\x1b_";
            text.push_back(c);
            apc_ = Apc::None;
          }
          break;
        case Apc::Graphics:
          apc_ = c == '\x1b' ? Apc::GraphicsEsc : Apc::Graphics;
          break;
        case Apc::GraphicsEsc:
          apc_ = c == '\\' ? Apc::None : Apc::Graphics;
          break;
      }
    }
    vterm_input_write(vt_.get(), text.data(), text.size());
  }

  ScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    ScreenCell out;
    out.glyph = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    out.fg = rgb(c.fg);
    out.bg = rgb(c.bg);
    return out;
  }

  // The glyphs of a whole row.
  std::u32string line(int row) const { return text(row, 0, columns_); }
  // The glyphs of `count` cells from (row, column), as UTF-32.
  std::u32string text(int row, int column, int count) const {
    std::u32string s;
    for (int i = 0; i < count; ++i) s.push_back(cell(row, column + i).glyph);
    return s;
  }

 private:
  std::uint32_t rgb(VTermColor col) const {
    vterm_screen_convert_color_to_rgb(screen_, &col);
    return static_cast<std::uint32_t>(col.rgb.red) << 16 | static_cast<std::uint32_t>(col.rgb.green) << 8 |
           col.rgb.blue;
  }

  enum class Apc { None, Esc, Start, Graphics, GraphicsEsc };
  Apc apc_ = Apc::None;
  int rows_, columns_;
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
};

}  // namespace velq_test
