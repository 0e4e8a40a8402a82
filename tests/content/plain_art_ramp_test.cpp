// The plain-character pieces shade with the density ramp ordered by the ink each glyph has in
// the build's own font: a sweep through the ramp never steps back in brightness.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/picture_spans.h"
#include "render/font.h"

namespace {

using Cells = std::span<const TextCell>;

constexpr std::string_view RAMP = " .:-=+*#%@";

Cells picture(std::string_view name) {
  for (const auto& p : content::named_pictures())
    if (p.info->name == name) return p.cells;
  ADD_FAILURE() << "no picture " << name;
  return {};
}

int ink(char glyph) {
  int lit = 0;
  for (const std::uint8_t line : render::font_glyphs[static_cast<unsigned char>(glyph)])
    lit += std::popcount(line);
  return lit;
}

bool ramp_glyph(char c) { return c != ' ' && RAMP.find(c) != std::string_view::npos; }

// The sweeps of one row that step back: in each run of ramp glyphs, with repeats folded, every
// stretch of four or more different glyphs must be lit in order (rising or falling). A stretch
// that comes back to a glyph (":.:." texture, ".%@%." highlight) is no sweep.
std::vector<std::string> bad_sweeps(std::string_view row) {
  std::vector<std::string> bad;
  for (std::size_t x = 0; x < row.size();) {
    if (!ramp_glyph(row[x])) {
      ++x;
      continue;
    }
    std::string seq;
    for (; x < row.size() && ramp_glyph(row[x]); ++x)
      if (seq.empty() || seq.back() != row[x]) seq += row[x];
    for (std::size_t i = 0; i < seq.size(); ++i) {
      std::size_t j = i;
      while (j < seq.size() && seq.substr(i, j - i).find(seq[j]) == std::string::npos) ++j;
      if (j - i < 4) continue;
      std::vector<int> inks;
      for (std::size_t k = i; k < j; ++k) inks.push_back(ink(seq[k]));
      if (!std::is_sorted(inks.begin(), inks.end()) && !std::is_sorted(inks.rbegin(), inks.rend())) {
        bad.push_back(seq.substr(i, j - i));
        break;
      }
    }
  }
  return bad;
}

std::string text_of(Cells row) {
  std::string s;
  for (const TextCell c : row) s += static_cast<char>(c & 0xFF);
  return s;
}

TEST(PlainArtRamp, EverySweepIsOrderedByTheFontsInk) {
  for (const std::string_view name :
       {"plain_art_1", "plain_art_2", "plain_art_3", "plain_art_4", "plain_art_5"}) {
    const Cells cells = picture(name);
    for (std::size_t r = 0; r * 80 < cells.size(); ++r)
      for (const auto& sweep : bad_sweeps(text_of(cells.subspan(r * 80, 80))))
        ADD_FAILURE() << name << " row " << r << ": the sweep \"" << sweep << "\" is not ordered by ink";
  }
}

TEST(PlainArtRamp, TheFontLightsTheRampAsItIsMeasured) {
  // The font's ink: '%' is lighter than '#' and '*', '-' lighter than ':'.
  EXPECT_LT(ink('%'), ink('*'));
  EXPECT_LT(ink('*'), ink('#'));
  EXPECT_LT(ink('-'), ink(':'));
  EXPECT_EQ(ink(' '), 0);
}

TEST(PlainArtRamp, SeesASweepThatStepsBack) {
  EXPECT_EQ(bad_sweeps("  @@@%%%###***++==--::..  "), (std::vector<std::string>{"@%#*+=-:."}));
  EXPECT_TRUE(bad_sweeps("  @@@###***%%%++==::--..  ").empty());
  EXPECT_TRUE(bad_sweeps(":.:.:.  .%@%.  =#@#=").empty());  // texture, highlights
  EXPECT_EQ(bad_sweeps("|=#%@|").size(), 1u);
}

}  // namespace
