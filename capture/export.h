// velquorinth --export DIR: the menu and the twelve pictures, each as DIR/<label>.bin (binary
// text with SAUCE), DIR/<label>.xb (XBin with the VGA's font and palette), DIR/<label>.png
// (the whole picture, with the display's pixel aspect), DIR/<label>.ans (ANSI with SAUCE) and
// DIR/<label>.utf8.ans (UTF-8, 24-bit colour, for cat in a terminal; see ansi_formats.h): as
// many rows as the viewer shows. DIR is made when it is missing and its parent exists.
#pragma once
#include <string>
#include <vector>

namespace capture {

struct ExportResult {
  bool ok = false;
  std::vector<std::string> written;  // the paths, in order
  std::string error;                 // one line, when not ok
};

// Writes every file; each appears whole or not at all. Stops at the first that fails.
ExportResult export_pack(const std::string& dir);

// velquorinth --export DIR: prints each file it wrote and returns 0, or one line on standard
// error and 1.
int export_command(const std::string& dir);

}  // namespace capture
