// The documents read as a German scene text of spring 1997: the spelling of the time, and
// paragraphs set without gaps inside their lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/picture_spans.h"

namespace {

using Cells = std::span<const TextCell>;

constexpr std::string_view documents[] = {"editorial", "tutorial", "results", "hall_of_fame"};

Cells picture(std::string_view name) {
  for (const auto& p : content::named_pictures())
    if (p.info->name == name) return p.cells;
  ADD_FAILURE() << "no picture " << name;
  return {};
}

std::uint8_t ch(TextCell c) { return static_cast<std::uint8_t>(c & 0xFF); }
std::uint8_t attr(TextCell c) { return static_cast<std::uint8_t>(c >> 8); }

// A letter of the cell as UTF-8: ASCII letters, the umlauts and ß; empty for anything else.
std::string letter(std::uint8_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'))
    return std::string(1, static_cast<char>(code));
  switch (code) {
    case 0x84:
      return "ä";
    case 0x94:
      return "ö";
    case 0x81:
      return "ü";
    case 0x8E:
      return "Ä";
    case 0x99:
      return "Ö";
    case 0x9A:
      return "Ü";
    case 0xE1:
      return "ß";
    default:
      return {};
  }
}

// The words of a picture in reading order. A word broken at a line end with a hyphen and
// continued in lower case on the next row is read whole.
std::vector<std::string> words_of(Cells cells) {
  std::vector<std::string> words;
  std::string word;
  bool broken = false;  // the last word ended its row with a hyphen
  const std::size_t rows = cells.size() / 80;
  for (std::size_t r = 0; r < rows; ++r) {
    const Cells row = cells.subspan(r * 80, 80);
    std::size_t c = 0;
    while (c < 80) {
      const std::string l = letter(ch(row[c]));
      if (!l.empty()) {
        const bool lower = !(l[0] >= 'A' && l[0] <= 'Z') && l != "Ä" && l != "Ö" && l != "Ü";
        if (word.empty() && broken && lower && !words.empty()) {
          word = words.back();  // carry on the word that the hyphen broke
          words.pop_back();
        }
        broken = false;
        word += l;
        ++c;
        continue;
      }
      if (!word.empty()) {
        std::size_t rest = c + 1;
        while (rest < 80 && (ch(row[rest]) == 0x20 || ch(row[rest]) == 0)) ++rest;
        broken = ch(row[c]) == '-' && rest == 80;
        words.push_back(word);
        word.clear();
      }
      ++c;
    }
    if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

std::string capitalised(std::string_view form) {
  std::string s(form);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// Forms that only the spelling reform of 1996 brought (binding from August 1998), each as the
// reform writes it; a text of March 1997 writes ß after a short vowel at the end of a word or
// syllable (daß, mußten, Umriß, läßt), writes compounds together and some phrases in lower case.
constexpr std::string_view reform_only[] = {
    // ss where the spelling of the time had ß
    "dass",
    "muss",
    "musst",
    "musste",
    "mussten",
    "müsst",
    "gemusst",
    "lässt",
    "lasst",
    "passt",
    "gepasst",
    "verpasst",
    "vergesst",
    "vergisst",
    "isst",
    "wisst",
    "wusste",
    "wussten",
    "gewusst",
    "bewusst",
    "bisschen",
    "gewiss",
    "hässlich",
    "Schluss",
    "Einsendeschluss",
    "Abschluss",
    "Anschluss",
    "Umriss",
    "Riss",
    "Biss",
    "Kuss",
    "Fluss",
    "Genuss",
    "Schuss",
    "Prozess",
    "Stress",
    "Kompromiss",
    "Schloss",
    "Nuss",
    "Pass",
    "Fass",
    "nass",
    "blass",
    "krass",
    "Hass",
    // new spellings of single words
    "Tipp",
    "Tipps",
    "Stopp",
    "platzieren",
    "platziert",
    "nummeriert",
    "selbstständig",
    "aufwändig",
    "Stängel",
    "rau",
    "Tollpatsch",
    "Schifffahrt",
    "Quäntchen",
    "behände",
    "überschwänglich",
    "zurzeit",
    "sodass",
    "irgendetwas",
    "irgendjemand",
    // phrases written apart or capitalised by the reform
    "wie viel",
    "so genannt",
    "so genannte",
    "so genannten",
    "kennen lernen",
    "Rad fahren",
    "heute Abend",
    "im Voraus",
    "des Weiteren",
    "im Allgemeinen",
    "im Übrigen",
    "als Erstes",
    "als Nächstes",
    "Leid tun",
    "Recht haben",
    "Hand voll",
    "nebeneinander liegen",
};

TEST(Documents, UseTheSpellingOfSpring1997) {
  for (const std::string_view name : documents) {
    SCOPED_TRACE(std::string(name));
    const auto words = words_of(picture(name));
    ASSERT_GT(words.size(), 50u) << "the document's words were not found";
    std::string text = " ";
    for (const auto& w : words) text += w + " ";
    for (const std::string_view form : reform_only) {
      EXPECT_EQ(text.find(" " + std::string(form) + " "), std::string::npos)
          << "reform spelling \"" << form << "\"";
      if (capitalised(form) != form) {  // at the start of a sentence
        EXPECT_EQ(text.find(" " + capitalised(form) + " "), std::string::npos)
            << "reform spelling \"" << form << "\"";
      }
    }
    // Before the reform no German word ended in ss: Schluß, Umriß, daß.
    for (const auto& w : words)
      EXPECT_FALSE(w.size() > 2 && w.ends_with("ss")) << "\"" << w << "\" ends in ss, not ß";
  }
}

TEST(Documents, SpellingCheckReadsWordsAsTheScreenShowsThem) {
  // A small screen: "Einsende-" broken at the line end and "schluss" on the next row, an
  // umlaut and ß at their code page 437 codes, a word in another colour.
  std::vector<TextCell> cells(3 * 80, 0);
  auto put = [&](int row, int column, std::string_view text, std::uint8_t a) {
    for (std::size_t i = 0; i < text.size(); ++i)
      cells[row * 80 + column + i] = static_cast<TextCell>(a << 8 | static_cast<std::uint8_t>(text[i]));
  };
  put(0, 3, "Der Einsende-", 0x07);
  put(1, 3, "schluss war gro\xE1 und sch\x94n.", 0x07);
  put(2, 3, "Gelb", 0x0E);
  const std::vector<std::string> expected = {"Der", "Einsendeschluss", "war", "groß", "und", "schön", "Gelb"};
  EXPECT_EQ(words_of(cells), expected);
}

// Rows of running text: the margin's first cell (column 3) in light grey, beside another such
// row. Their words stand one space apart; tables, legends and examples are not running text.
bool running_text(Cells cells, std::size_t row) {
  const Cells r = cells.subspan(row * 80, 80);
  for (int c = 0; c < 3; ++c)
    if (ch(r[c]) != 0 && ch(r[c]) != 0x20) return false;
  return ch(r[3]) > 0x20 && attr(r[3]) == 0x07;
}

TEST(Documents, ParagraphsKeepOneSpaceBetweenWords) {
  for (const std::string_view name : documents) {
    SCOPED_TRACE(std::string(name));
    const Cells cells = picture(name);
    const std::size_t rows = cells.size() / 80;
    int checked = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      if (!running_text(cells, r)) continue;
      if (!((r > 0 && running_text(cells, r - 1)) || (r + 1 < rows && running_text(cells, r + 1)))) continue;
      ++checked;
      std::size_t last = 79;
      while (ch(cells[r * 80 + last]) == 0 || ch(cells[r * 80 + last]) == 0x20) --last;
      for (std::size_t c = 3; c < last; ++c)
        EXPECT_FALSE(ch(cells[r * 80 + c]) == 0x20 && ch(cells[r * 80 + c + 1]) == 0x20)
            << "row " << r << " has a gap at column " << c;
    }
    EXPECT_GT(checked, 0) << "no running text found";
  }
}

}  // namespace
