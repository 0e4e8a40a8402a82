// velquorinth-look: a built-in picture as the display shows it in mode 3, cursor hidden, as a
// PNG (with the 4:3 display's pixel aspect): 25 rows from a top row, or every stored row in one
// tall image.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "image/png.h"
#include "pc/vga_state.h"
#include "render/whole_picture.h"
#include "tools/look/picture_names.h"

namespace {

// The stream is a parameter so that the caller decides where the help goes and can check that it
// arrived.
void print_usage(std::FILE* to) {
  std::fputs(
      "usage: velquorinth-look NAME [TOP_ROW] OUT.png\n"
      "       velquorinth-look --whole NAME OUT.png\n"
      "       velquorinth-look --help\n"
      "Renders a built-in picture of velquorinth 1997 as the VGA shows it, 720 pixels wide and\n"
      "16 a text row, through the same renderer as the window and the simulator: 25 rows from\n"
      "TOP_ROW (default 0; rows past the end are black), or with --whole every stored row.\n"
      "\n"
      "NAME is the label on the menu or the name of the source, in any case:\n",
      to);
  // The names are printed with an explicit length, which does not rely on a terminating zero.
  for (const auto& p : content::named_pictures())
    std::fprintf(to, "  %-14.*s %-14.*s %3d rows\n", int(p.info->label.size()), p.info->label.data(),
                 int(p.info->name.size()), p.info->name.data(), p.info->stored_rows);
  std::fputs("\nExit status: 0 when the PNG is written, 1 when it cannot be, 2 for a bad command line.\n",
             to);
}

// Returns the exit status, so main can report and leave in one statement.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "velquorinth-look: %s (see --help)\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    print_usage(stdout);
    // Output is buffered, so a full disk may show only at the flush; the status then becomes 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Accepted only as the first argument; anywhere else the loop below refuses it as unknown.
  const bool whole = !args.empty() && args[0] == "--whole";
  if (whole) args.erase(args.begin());
  // A lone dash passes as a name. A negative TOP_ROW such as -1 is caught here, before it is
  // parsed as a number.
  for (const auto& a : args)
    if (a.size() > 1 && a[0] == '-') return usage_error("unknown option '" + a + "'");
  // Two arguments fit both forms; a third, the top row, is allowed only without --whole.
  if (args.size() != 2 && (whole || args.size() != 3))
    return usage_error("needs a picture's name and an output file");

  const auto pictures = content::named_pictures();
  // The result points into the list, so the list is kept in a local for as long as the picture is
  // used.
  const content::NamedPicture* picture = look::find_picture(pictures, args[0]);
  if (picture == nullptr) return usage_error("no picture '" + args[0] + "'");
  const int rows = picture->info->stored_rows;
  int top = 0;
  if (args.size() == 3) {
    const std::string_view arg = args[1];
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), top);
    // Text after the digits is refused, as in 12a. With 40 stored rows, 39 is the last top row
    // allowed.
    if (ec != std::errc{} || end != arg.data() + arg.size() || top < 0 || top >= rows)
      return usage_error("TOP_ROW must be a row of '" + args[0] + "' (0 to " + std::to_string(rows - 1) +
                         ")");
  }

  // With --whole the top is still 0, since that form takes no row. Otherwise 25 rows are asked for
  // even when fewer remain.
  const render::WholePicture image = render::render_whole(
      picture->cells.subspan(static_cast<std::size_t>(top) * pc::SCREEN_COLUMNS), whole ? rows : 25);
  std::string error;
  if (!image::write_png(args.back(), image.view(), error)) {
    std::fprintf(stderr, "velquorinth-look: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
