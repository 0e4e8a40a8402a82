// What the X server shows of the mouse cursor, as a user sees it.
#pragma once
#include <optional>
#include <string>

namespace window_test {

// Whether the cursor the server shows now has any visible pixel (XFixes' cursor image); none
// when the display cannot be asked.
std::optional<bool> cursor_visible(const std::string& display, std::string& error);

}  // namespace window_test
