// The built pictures by the names a user gives them: the source's (plain_art_1) or the label
// on the menu (Dampflok), the case of the letters aside.
#pragma once
#include <span>
#include <string_view>

#include "content/picture_spans.h"

namespace look {

// Null when no picture has that name.
const content::NamedPicture* find_picture(std::span<const content::NamedPicture> pictures,
                                          std::string_view name);

}  // namespace look
