// The console part of the DOS toolchain's runtime, built on the video BIOS as on the PC.
#pragma once
#include <cstdint>

namespace pc::runtime {

// Before main: reads the attribute under the cursor (int 10h service 08h) and keeps it, blink
// bit cleared, as the start-up attribute.
void startup();
// Makes the display 80x25 colour text; sets mode 3 only when it is not already active.
int text_mode(int mode);
// Blanks the console window in the text attribute and homes the cursor.
void clear_screen();
// Formatted print to standard output (the format holds no conversions but %%). Returns the
// number of characters written, or -1 when standard output fails; flushes before it returns.
int print(const char* format);

}  // namespace pc::runtime
