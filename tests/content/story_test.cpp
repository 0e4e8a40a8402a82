// The pack tells one story: the results rank the eight entries under the names the menu gives
// them, with totals and places that follow from the judges' columns, the hall of fame lists
// their artists, and every piece is signed with its title and its artist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu_entries.h"
#include "content/pictures.h"

namespace {

// A picture row as text: plain characters kept, everything else (lines, blocks, umlauts) a space.
std::string row_text(std::span<const TextCell> cells, int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) {
    const int ch = cells[row * 80 + c] & 0xFF;
    s.push_back(ch >= 0x21 && ch < 0x7F ? static_cast<char>(ch) : ' ');
  }
  return s;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

std::string label(int entry) {
  const MenuEntry& e = menu_entries[entry];
  std::string s;
  for (int c = e.column + 1; c < e.column + e.width - 1; ++c)
    s.push_back(static_cast<char>(menu_picture[e.row * 80 + c] & 0xFF));
  return s;
}

struct Ranked {
  int place;
  std::vector<int> judges;
  int total;
  std::string artist;
};

// Each art entry's row of the results: place, title, artist, the judges' places, the total.
std::map<int, Ranked> results_rows() {
  std::map<int, Ranked> rows;
  for (int r = 0; r < 36; ++r) {
    const auto w = words(row_text(picture_blocks.results, r));
    for (int entry = 4; entry < 12; ++entry) {
      const auto title = std::find(w.begin(), w.end(), label(entry));
      if (title == w.end() || title == w.begin() || title + 1 == w.end()) continue;
      Ranked k;
      k.place = std::atoi(w.front().c_str());
      k.artist = *(title + 1);
      for (auto it = title + 2; it != w.end(); ++it) {
        if (!std::all_of(it->begin(), it->end(), ::isdigit)) break;
        k.judges.push_back(std::atoi(it->c_str()));
      }
      if (k.judges.size() < 2) continue;
      k.total = k.judges.back();
      k.judges.pop_back();
      rows[entry] = k;
    }
  }
  return rows;
}

}  // namespace

TEST(Story, ResultsRankEveryArtEntryUnderItsMenuNameWithConsistentSums) {
  const auto rows = results_rows();
  ASSERT_EQ(rows.size(), 8u) << "every art entry has one row in the results";
  for (const auto& [first, last] : {std::pair{4, 8}, std::pair{9, 11}}) {
    const int n = last - first + 1;
    std::vector<std::pair<int, int>> by_total;
    std::size_t judges = rows.at(first).judges.size();
    for (int e = first; e <= last; ++e) {
      const Ranked& k = rows.at(e);
      ASSERT_EQ(k.judges.size(), judges) << label(e);
      int sum = 0;
      for (int p : k.judges) sum += p;
      EXPECT_EQ(sum, k.total) << label(e) << ": the total is the sum of the judges' places";
      by_total.emplace_back(k.total, k.place);
    }
    // Each judge gives each place of the category once.
    for (std::size_t j = 0; j < judges; ++j) {
      std::set<int> places;
      for (int e = first; e <= last; ++e) places.insert(rows.at(e).judges[j]);
      EXPECT_EQ(places.size(), static_cast<std::size_t>(n)) << "judge " << j;
      EXPECT_EQ(*places.begin(), 1);
      EXPECT_EQ(*places.rbegin(), n);
    }
    // The lowest total wins: places follow the totals.
    std::sort(by_total.begin(), by_total.end());
    for (int i = 0; i < n; ++i) EXPECT_EQ(by_total[i].second, i + 1) << "category from entry " << first;
  }
}

TEST(Story, TheHallOfFameListsEveryArtistOfThisYear) {
  std::string hall;
  for (int r = 0; r < 45; ++r) hall += row_text(picture_blocks.hall_of_fame, r) + "\n";
  for (const auto& [entry, k] : results_rows()) {
    EXPECT_NE(hall.find(k.artist), std::string::npos) << k.artist << " (" << label(entry) << ")";
  }
}

TEST(Story, EveryArtPieceIsSignedWithItsTitleAndArtistWhereTheViewerShowsIt) {
  const auto rows = results_rows();
  ASSERT_EQ(rows.size(), 8u);
  for (const auto& [entry, k] : rows) {
    const MenuEntry& e = menu_entries[entry];
    const std::span<const TextCell> shown(e.picture, e.picture_rows * 80u);
    const std::string signature = label(entry) + " / " + k.artist;
    bool found = false;
    for (int r = 0; r < e.picture_rows; ++r)
      found = found || row_text(shown, r).find(signature) != std::string::npos;
    EXPECT_TRUE(found) << "entry " << entry << " shows no \"" << signature << "\"";
  }
}
