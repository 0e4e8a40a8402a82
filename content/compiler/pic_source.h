// A picture source: its header (name, rows, legend, default key) and the cells it describes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/types.h"

namespace pic {

// One problem in a source, at a 1-based line and column (column in characters).
struct Diagnostic {
  std::string file;
  int line = 0;
  int column = 0;
  std::string message;
};

// "FILE:LINE:COLUMN: message"
std::string format(const Diagnostic& d);

struct Header {
  std::string name;
  int rows = 0;
  // The attribute each legend key stands for, and the key of each attribute.
  std::array<std::optional<std::uint8_t>, 128> attr_of_key{};
  std::array<std::optional<char>, 256> key_of_attr{};
  std::optional<char> default_key;
  // The header lines exactly as written, each with its newline, up to the `glyphs` line.
  std::string text;
};

struct Picture {
  Header header;
  std::vector<TextCell> cells;  // rows x 80, top row first
};

struct ParseResult {
  std::optional<Picture> picture;  // set when there are no diagnostics
  std::vector<Diagnostic> diagnostics;
};

// Reads a source. `file` names it in diagnostics; `expected_name` (the file's stem) must
// match its `picture` line unless empty. The picture must be one of the stored thirteen,
// with the row count it is stored with.
ParseResult parse(std::string_view text, std::string_view file, std::string_view expected_name);

struct DecompileResult {
  std::string text;                 // the canonical source when `errors` is empty
  std::vector<std::string> errors;  // cells the header cannot express
};

// Writes cells back as source text under the given header: the header lines as they were,
// trailing spaces and trailing default keys left out, one newline after the last line.
DecompileResult decompile(const Header& header, std::span<const TextCell> cells);

}  // namespace pic
