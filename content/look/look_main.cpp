// velquorinth-look NAME [TOP_ROW] OUT.png: 25 rows of a built picture from TOP_ROW, as the
// display shows them in mode 3 with the cursor hidden. Rows past the picture's end are black.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "content/look/picture_spans.h"
#include "pc/vga_state.h"
#include "render/render.h"

namespace {

int usage() {
  std::fputs("usage: velquorinth-look NAME [TOP_ROW] OUT.png\n  NAME:", stderr);
  // The names are string_views, so the length goes along as the precision instead of relying on a
  // closing zero.
  for (const auto& p : content::named_pictures()) std::fprintf(stderr, " %.*s", int(p.name.size()), p.name.data());
  std::fputs("\n", stderr);
  return 2;
}

}  // namespace

// The arguments are settled before anything is drawn, and a bad one ends with status 2; a failed
// write ends with 1.
int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return usage();
  const std::string_view name = argv[1];
  const auto pictures = content::named_pictures();
  const content::NamedPicture* picture = nullptr;
  for (const auto& p : pictures)
    if (p.name == name) picture = &p;
  if (picture == nullptr) {
    std::fprintf(stderr, "velquorinth-look: no picture '%s'\n", argv[1]);
    return usage();
  }
  const int rows = static_cast<int>(picture->cells.size() / pc::SCREEN_COLUMNS);
  int top = 0;
  if (argc == 4) {
    const std::string_view arg = argv[2];
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), top);
    // The whole argument must be a number within the picture: with 25 stored rows, 0 to 24 pass,
    // 25 is out of range, and "12x" fails because parsing stops before its end.
    if (ec != std::errc{} || end != arg.data() + arg.size() || top < 0 || top >= rows) {
      std::fprintf(stderr, "velquorinth-look: TOP_ROW must be a row of '%s' (0 to %d)\n", argv[1], rows - 1);
      return 2;
    }
  }
  // The output path is the last argument in both forms, index 2 without TOP_ROW and 3 with it.
  const std::string out = argv[argc - 1];

  pc::VgaState vga;
  vga.reset_mode3();
  vga.crtc[pc::CRTC_CURSOR_START] |= 0x20;  // cursor off
  // Every cell of the screen is set. With 25 stored rows and a top of 10, screen rows 0 to 14 show
  // picture rows 10 to 24, and the rest get 0.
  for (int r = 0; r < pc::SCREEN_ROWS; ++r)
    for (int c = 0; c < pc::SCREEN_COLUMNS; ++c)
      vga.text[static_cast<std::size_t>(r * pc::SCREEN_COLUMNS + c)] =
          top + r < rows ? picture->cells[static_cast<std::size_t>((top + r) * pc::SCREEN_COLUMNS + c)] : 0;

  render::Renderer renderer;
  renderer.render(pc::Frame{0, &vga});
  std::string error;
  if (!render::write_png(out, renderer.image(), error)) {
    std::fprintf(stderr, "velquorinth-look: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
