/*
 * Picks the longest wording that word-wraps into the terminal. wrap() reports a misfit as an empty
 * result, so size_message() goes down the list until it gets lines, and cuts the shortest wording
 * if it never does.
 */
#include "host/terminal/size_message.h"

#include <algorithm>
#include <sstream>

#include "pc/vga_state.h"

namespace host::terminal {

namespace {

// Greedy word wrap; empty when a word is wider than `width` or the lines are more than `rows`.
std::vector<std::string> wrap(const std::string& text, std::size_t width, std::size_t rows) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (word.size() > width) return {};
    // The 1 is the joining space: a line of 5 and a word of 4 just fit a width of 10.
    if (!lines.empty() && lines.back().size() + 1 + word.size() <= width) {
      lines.back() += " " + word;
    } else {
      lines.push_back(word);
    }
  }
  if (lines.size() > rows) return {};
  return lines;
}

}  // namespace

std::vector<std::string> size_message(int columns, int rows) {
  const std::string need = std::to_string(pc::SCREEN_COLUMNS) + "x" + std::to_string(pc::SCREEN_ROWS);
  const std::string has = std::to_string(columns) + "x" + std::to_string(rows);
  const std::string wordings[] = {
      "velquorinth needs a terminal of " + need + " cells, this one is " + has +
          ". Enlarge the terminal to " + need + ", or press Esc to leave.",
      "Needs " + need + ", this terminal is " + has + ": enlarge it to " + need + ", or press Esc to leave.",
      "Needs " + need + ", has " + has + ": enlarge it, or Esc to leave.",
      "needs " + need + ", has " + has,
      has + "<" + need,
  };
  // At least 1 each way, so a negative size cannot become a huge unsigned one.
  const auto width = static_cast<std::size_t>(std::max(columns, 1));
  const auto height = static_cast<std::size_t>(std::max(rows, 1));
  for (const std::string& w : wordings) {
    if (auto lines = wrap(w, width, height); !lines.empty()) return lines;
  }
  // The last wording has no spaces to wrap at: on 5x1 it is "5x1<80x25", cut to "5x1<8".
  std::string last = wordings[std::size(wordings) - 1];
  last.resize(std::min(last.size(), width));
  return {last};
}

}  // namespace host::terminal
