// A shared library that is not a window module, though it bears its name: its constructor says
// so if anything ever loads it.
#include <unistd.h>

__attribute__((constructor)) static void announce() {
  const char line[] = "foreign code ran\n";
  (void)!::write(2, line, sizeof line - 1);
}

extern "C" int velquorinth_window_run() { return 0; }
