// The title every host gives its window or terminal: the pack's name and, in the pack's
// language, the keys that work everywhere, so a user learns them without reading. It stays
// outside the 80x25 picture, which shows what the program draws and nothing else.
#pragma once
#include <chrono>

namespace host {

inline constexpr const char* TITLE_HINT =
    "velquorinth 1997 \xC2\xB7 Pfeile w\xC3\xA4hlen \xC2\xB7 Enter \xC3\xB6"
    "ffnen \xC2\xB7 Esc zur\xC3\xBC"
    "ck/Ende";

// How long a message (where a screenshot went, a recording began or ended) stands in the title
// in place of the hint.
inline constexpr std::chrono::seconds TITLE_MESSAGE_TIME{4};

}  // namespace host
