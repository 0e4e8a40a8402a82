/*
 * Parses the terminal's replies about graphics, picks a drawing mode from the collected answers
 * and computes where the picture sits. The parsers are strict: a reply that does not fit its form
 * counts as no answer, which leads the choice towards text mode. Nothing here keeps state, so the
 * caller gathers the answers before asking for a mode.
 */
#include "host/terminal/pixel_mode.h"

#include <charconv>
#include <vector>

#include "host/common/quote.h"

namespace host::terminal {
namespace {

// The parameters of a CSI reply split at ';' as numbers; nullopt when one is not a number.
std::optional<std::vector<int>> numbers(std::string_view parameters) {
  std::vector<int> out;
  while (true) {
    const std::size_t end = parameters.find(';');
    const std::string_view part = parameters.substr(0, end);
    int value = 0;
    const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Empty fields, trailing characters, negative values and int overflow each reject the whole
    // list, so "4;;5" yields nullopt rather than a guessed 0.
    if (part.empty() || ec != std::errc() || ptr != part.data() + part.size() || value < 0)
      return std::nullopt;
    out.push_back(value);
    if (end == std::string_view::npos) return out;
    parameters.remove_prefix(end + 1);
  }
}

}  // namespace

bool kitty_reply_ok(std::string_view payload, unsigned id) {
  const std::string head = "i=" + std::to_string(id);
  if (payload.substr(0, head.size()) != head) return false;
  payload.remove_prefix(head.size());
  // Other keys may follow the id before the message.
  const std::size_t semicolon = payload.find(';');
  if (semicolon == std::string_view::npos) return false;
  // The id must end here: without this check a reply for "i=310" would pass as one for id 31.
  if (semicolon != 0 && payload[0] != ',') return false;
  return payload.substr(semicolon + 1) == "OK";
}

bool da1_has_sixel(std::string_view parameters) {
  if (parameters.empty() || parameters[0] != '?') return false;
  const auto values = numbers(parameters.substr(1));
  if (!values || values->empty()) return false;
  // Skipping it keeps a class of 4 from being taken for sixel: "?62;4;22" matches, "?4;22" does
  // not.
  for (std::size_t i = 1; i < values->size(); ++i)  // the first is the terminal's class
    if ((*values)[i] == 4) return true;
  return false;
}

std::optional<PixelSize> pixel_size_report(std::string_view parameters) {
  const auto values = numbers(parameters);
  if (!values || values->size() != 3) return std::nullopt;
  const int kind = (*values)[0];
  if (kind != 4 && kind != 6) return std::nullopt;
  if ((*values)[1] <= 0 || (*values)[2] <= 0) return std::nullopt;
  return PixelSize{kind, (*values)[1], (*values)[2]};
}

std::optional<ModeChoice> choose_pixel_mode(const char* asked, bool inside_tmux,
                                            const GraphicsAnswers& answers, std::string& error) {
  const bool cells_known = answers.cell_width > 0 && answers.cell_height > 0;
  const std::string_view name = asked ? std::string_view(asked) : std::string_view();
  if (name == "text") return ModeChoice{};
  // A mode asked for by name that cannot be used is no error: the choice stays text and the note
  // gives the first reason found.
  if (name == "kitty" || name == "sixel") {
    const bool kitty = name == "kitty";
    ModeChoice choice;
    if (inside_tmux)
      choice.note = "no pixels inside tmux, which does not pass pictures on";
    else if (!(kitty ? answers.kitty_graphics : answers.sixel))
      choice.note = kitty ? "no pixels: the terminal did not answer the kitty graphics query"
                          : "no pixels: the terminal does not report sixel graphics";
    else if (!cells_known)
      choice.note = "no pixels: the terminal did not tell the size of its cells";
    else
      choice.mode = kitty ? PixelMode::Kitty : PixelMode::Sixel;
    return choice;
  }
  // Null and an empty value both skip this and go on to automatic choice, where kitty is preferred
  // to sixel and no note is set.
  if (!name.empty()) {
    error = "VELQUORINTH_TERMINAL must be text, kitty or sixel, not " + quoted(std::string(name));
    return std::nullopt;
  }
  if (inside_tmux || !cells_known) return ModeChoice{};
  if (answers.kitty_graphics) return ModeChoice{PixelMode::Kitty, {}};
  if (answers.sixel) return ModeChoice{PixelMode::Sixel, {}};
  return ModeChoice{};
}

PixelArea picture_area(int cell_width, int cell_height) {
  PixelArea a{};
  a.area_width = 80 * cell_width;
  a.area_height = 25 * cell_height;
  // Cross-multiplied to stay in integers. Cells of 8x16 give a 640x400 area: 1920 > 1600, so the
  // picture is 533x400 at x = 53. Cells of 8x20 give 640x500, so it is 640x480 at y = 10.
  if (a.area_width * 3 > a.area_height * 4) {  // wider than 4:3: full height
    a.height = a.area_height;
    a.width = a.area_height * 4 / 3;
  } else {
    a.width = a.area_width;
    a.height = a.area_width * 3 / 4;
  }
  a.x = (a.area_width - a.width) / 2;
  a.y = (a.area_height - a.height) / 2;
  return a;
}

}  // namespace host::terminal
