// velq-icon: the pack's icon, made at build time from the pictures' own cells through the
// renderer. --png SIZE:FILE writes a SIZE x SIZE PNG; --source SIZE:FILE writes its pixels as a
// C++ definition of velquorinth_icon_size and velquorinth_icon_pixels (0xAARRGGBB) for the window.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "files/staged_file.h"
#include "image/png.h"
#include "tools/look/icon.h"

namespace {

// Builds the whole file in memory before handing it over. The extern declarations come first
// because a const at namespace scope is otherwise private to its source file in C++, and the
// window's code could not link to it.
bool write_source(const std::string& path, const look::IconImage& image, std::string& error) {
  std::string text = "// The pack's icon, " + std::to_string(image.width) + "x" +
                     std::to_string(image.height) +
                     " pixels 0xAARRGGBB row after row; made by velq-icon at build time.\n"
                     "#include <cstdint>\n"
                     "extern const int velquorinth_icon_size;\n"
                     "extern const std::uint32_t velquorinth_icon_pixels[];\n"
                     "const int velquorinth_icon_size = " +
                     std::to_string(image.width) + ";\nconst std::uint32_t velquorinth_icon_pixels[] = {";
  // An entry that opens a line is the longest: 4 characters of break and indent, 10 of number, a
  // comma and the ending zero fill all 16.
  char buf[16];
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s0x%08x,", i % 8 == 0 ? "\n   " : " ",
                  static_cast<unsigned>(image.pixels[i]));
    text += buf;
  }
  text += "\n};\n";
  return files::replace_file(path, text, error);
}

int usage() {
  std::fputs("usage: velq-icon [--png SIZE:FILE]... [--source SIZE:FILE]...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Options come in pairs, so with the program's name the count is odd and at least 3.
  if (argc < 3 || argc % 2 == 0) return usage();
  // Pairs are handled in order: files written for earlier pairs stay when a later one fails.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i], value = argv[i + 1];
    const auto colon = value.find(':');
    int size = 0;
    // Without a colon the range is empty, which from_chars reports as an error.
    const auto [end, ec] =
        std::from_chars(value.data(), value.data() + (colon == value.npos ? 0 : colon), size);
    // The number must end right at the colon, so 32x:a.png is refused.
    if ((option != "--png" && option != "--source") || colon == value.npos || ec != std::errc{} ||
        end != value.data() + colon || size < 1 || size > 1024)
      return usage();
    // Only the first colon splits, so the file name may contain more.
    const std::string file(value.substr(colon + 1));
    const look::IconImage made = look::icon(size);
    std::string error;
    const bool ok = option == "--png" ? image::write_png(file, {made.pixels, made.width, made.height}, error,
                                                         image::PngKind::rgba)
                                      : write_source(file, made, error);
    if (!ok) {
      std::fprintf(stderr, "velq-icon: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
