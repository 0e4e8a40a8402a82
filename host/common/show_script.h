// The pack's own show, docs/show.keys, built in: what `velquorinth --show` and the web page's
// #show play, so it works installed, without the source tree.
#pragma once
#include <string_view>

namespace host {

extern const std::string_view SHOW_SCRIPT;

}  // namespace host
