// velq-pic: compiles the picture sources into the program's constant picture blocks, and
// writes a source back in its canonical form.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/compiler/pic_emit.h"
#include "content/compiler/pic_source.h"
#include "content/compiler/picture_table.h"
#include "files/read_file.h"
#include "files/staged_file.h"
#include "files/write_all.h"

namespace {

constexpr const char* USAGE =
    "usage: velq-pic -o OUT.cpp SOURCE.pic...\n"
    "         compiles the thirteen picture sources (named after their pictures) into OUT.cpp\n"
    "       velq-pic --canonical SOURCE.pic\n"
    "         prints the source in its canonical form (built cells written back under its header)\n";

// Prints each problem to stderr itself, so callers only have to turn an empty result into a
// failure exit.
std::optional<pic::Picture> compile(const std::string& path) {
  std::string error;
  const auto text = files::read_whole_file(path, error);
  if (!text) {
    std::fprintf(stderr, "%s: cannot read: %s\n", path.c_str(), error.c_str());
    return std::nullopt;
  }
  // The stem is the name the source must declare: a path ending in block_art_1.pic needs the line
  // 'picture block_art_1'.
  const std::string stem = std::filesystem::path(path).stem().string();
  auto result = pic::parse(*text, path, stem);
  for (const auto& d : result.diagnostics) std::fprintf(stderr, "%s\n", pic::format(d).c_str());
  return std::move(result.picture);
}

// Parses the source and writes it back. Nothing reaches standard output until both steps have
// succeeded, so a failure there leaves the output empty.
int canonical(const std::string& path) {
  const auto picture = compile(path);
  if (!picture) return 1;
  const auto back = pic::decompile(picture->header, picture->cells);
  for (const auto& e : back.errors) std::fprintf(stderr, "%s: %s\n", path.c_str(), e.c_str());
  if (!back.errors.empty()) return 1;
  std::string error;
  if (!files::write_all(STDOUT_FILENO, back.text, error)) {
    std::fprintf(stderr, "velq-pic: cannot write the canonical source of %s to standard output: %s\n",
                 path.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

// Goes on after a bad source so that one run reports the problems of all of them; ok remembers
// that something failed. Sources may come in any order, since each is filed under the slot of its
// picture.
int build(const std::string& out_path, const std::vector<std::string>& sources) {
  std::vector<std::vector<TextCell>> cells(pic::picture_table.size());
  std::vector<bool> given(pic::picture_table.size(), false);
  bool ok = true;
  for (const auto& path : sources) {
    const std::string stem = std::filesystem::path(path).stem().string();
    const auto slot = pic::slot_of(stem);
    if (!slot) {
      std::fprintf(stderr, "%s: not the source of a picture (the file is named after its picture)\n",
                   path.c_str());
      ok = false;
      continue;
    }
    if (given[*slot]) {
      std::fprintf(stderr, "%s: a second source for picture '%s'\n", path.c_str(), std::string(stem).c_str());
      ok = false;
      continue;
    }
    // Marked before compiling, so a source that fails to compile isn't also reported as not given.
    given[*slot] = true;
    auto picture = compile(path);
    if (!picture) {
      ok = false;
      continue;
    }
    cells[*slot] = std::move(picture->cells);
  }
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!given[i]) {
      std::fprintf(stderr, "velq-pic: no source given for picture '%s'\n",
                   std::string(pic::picture_table[i].name).c_str());
      ok = false;
    }
  }
  // Past this point each slot holds the cells of a compiled picture. Any failure returns before
  // the output file is touched.
  if (!ok) return 1;
  // Written beside the target and renamed, so a failed build never leaves a half file.
  std::string error;
  if (!files::replace_file(out_path, pic::emit_cpp(cells), error)) {
    std::fprintf(stderr, "velq-pic: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Exits with 0 on success, 1 when reading, compiling or writing fails, and 2 for wrong usage.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--canonical") return canonical(args[1]);
  std::string out;
  std::vector<std::string> sources;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A '-o' with nothing after it fails this test and ends up as an unknown option. When '-o' is
    // repeated, the last path wins.
    if (args[i] == "-o" && i + 1 < args.size()) {
      out = args[++i];
    } else if (args[i] == "--help" || args[i] == "-h") {
      std::string error;
      if (!files::write_all(STDOUT_FILENO, USAGE, error)) {
        std::fprintf(stderr, "velq-pic: cannot write to standard output: %s\n", error.c_str());
        return 1;
      }
      // Help ends the run as soon as it is reached, even when sources were named before it.
      return 0;
    } else if (!args[i].empty() && args[i][0] == '-') {
      std::fprintf(stderr, "velq-pic: unknown option '%s'\n%s", args[i].c_str(), USAGE);
      return 2;
    } else {
      sources.push_back(args[i]);
    }
  }
  if (out.empty() || sources.empty()) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  return build(out, sources);
}
