// The pack's pictures as files, one place for every format and who made each: what
// velquorinth --export writes and what the web page's Pack panel offers for download.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/scene_formats.h"
#include "content/picture_table.h"
#include "render/whole_picture.h"

namespace capture {

// The menu and the twelve pictures, in the stored order, with their credits.
std::array<Picture, content::PICTURES.size()> pack_pictures();

enum class PackFormat { BinaryText, XBin, Ansi, Utf8Ansi };

// The file's bytes; the extension it is named with.
std::string pack_file(const Picture& p, PackFormat format);
std::string_view pack_extension(PackFormat format);

}  // namespace capture
