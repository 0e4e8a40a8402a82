// shot_compare SHOT.xwd REFERENCE.png REFERENCE.dump: 0 when a window's screenshot shows what the
// simulator's PNG of the same state shows (the highlight's pulse aside, read from the dump);
// else 1, saying where the pictures differ. For the install tests, which drive the installed
// binaries from the shell.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/window/picture_compare.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: shot_compare SHOT.xwd REFERENCE.png REFERENCE.dump\n", stderr);
    return 2;
  }
  window_test::Picture shot, reference;
  std::string error;
  if (!window_test::read_xwd(argv[1], shot, error) || !window_test::read_png(argv[2], reference, error)) {
    std::fprintf(stderr, "shot_compare: %s\n", error.c_str());
    return 2;
  }
  std::ifstream dump(argv[3], std::ios::binary);
  const std::vector<std::uint8_t> cells{std::istreambuf_iterator<char>(dump),
                                        std::istreambuf_iterator<char>()};
  if (cells.size() != 4000) {
    std::fprintf(stderr, "shot_compare: %s is not a text-memory dump\n", argv[3]);
    return 2;
  }
  const window_test::Picture shown = window_test::content_area(shot);
  const window_test::Verdict v = window_test::compare(shown, reference, window_test::pulse_cells(cells));
  if (v.bad_blocks != 0) {
    std::printf("%d blocks differ, first at %s, worst difference %d\n", v.bad_blocks, v.where.c_str(),
                v.worst);
    return 1;
  }
  std::printf("the window shows what the simulator shows (%dx%d shown)\n", shown.w, shown.h);
  return 0;
}
