/*
 * Finds a picture by comparing the given name with each picture's name and label in turn; the
 * first match wins.
 */
#include "tools/look/picture_names.h"

#include <algorithm>

namespace look {

namespace {

bool same_letters(std::string_view a, std::string_view b) {
  // Folds only A to Z; other bytes must match exactly.
  const auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  // Sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const content::NamedPicture* find_picture(std::span<const content::NamedPicture> pictures,
                                          std::string_view name) {
  for (const auto& p : pictures)
    if (same_letters(p.info->name, name) || same_letters(p.info->label, name)) return &p;
  return nullptr;
}

}  // namespace look
