// Whether the terminal host draws the VGA's own pixels, and how: chosen from what the terminal
// answered at start (never from its name), with VELQUORINTH_TERMINAL to ask for a mode, and
// where on the terminal the picture goes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace host::terminal {

enum class PixelMode { Text, Kitty, Sixel };

// The id of the graphics query's image, which its answer names.
inline constexpr unsigned KITTY_QUERY_ID = 31;

// What the terminal said to the start-up questions; a missing answer stays false or 0.
struct GraphicsAnswers {
  bool kitty_graphics = false;  // the graphics query answered OK
  bool sixel = false;           // attribute 4 in the primary device attributes
  int cell_width = 0;  // pixels of one cell (CSI 16 t), or the window's (CSI 14 t, TIOCGWINSZ) over its cells
  int cell_height = 0;
};

// The reply to the graphics query with id `id` ("\x1b_Gi=ID;OK\x1b\\"), its payload between
// "\x1b_G" and the terminator: true for OK.
bool kitty_reply_ok(std::string_view payload, unsigned id);
// Attribute 4 among the parameters of a DA1 reply ("?62;4;22").
bool da1_has_sixel(std::string_view parameters);
// A window-size report "4;H;W" (text area in pixels) or "6;H;W" (one cell); nullopt otherwise.
struct PixelSize {
  int kind;  // 4 or 6
  int height;
  int width;
};
std::optional<PixelSize> pixel_size_report(std::string_view parameters);

struct ModeChoice {
  PixelMode mode = PixelMode::Text;
  // Why text mode when a pixel mode was asked for by name; empty otherwise.
  std::string note;
};

// `asked`: VELQUORINTH_TERMINAL (null when unset): text, kitty or sixel. Inside tmux, which
// passes pictures only with passthrough and places them badly, always text (the host does not
// even ask there: tmux takes the graphics query for a title).
// A value that names no mode is an error.
std::optional<ModeChoice> choose_pixel_mode(const char* asked, bool inside_tmux,
                                            const GraphicsAnswers& answers, std::string& error);

// Where the picture goes, in pixels of the 80x25 cells the pack occupies: 4:3 where the cells
// allow (the CRT's shape), else the whole area; centred.
struct PixelArea {
  int x, y, width, height;  // the picture, relative to the area's top left
  int area_width, area_height;
};
PixelArea picture_area(int cell_width, int cell_height);

}  // namespace host::terminal
