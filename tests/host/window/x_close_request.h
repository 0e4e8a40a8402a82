// Acting on another client's window as a window manager or the user would.
#pragma once
#include <string>

namespace window_test {

// Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
bool request_close(const std::string& display, const std::string& window_id, std::string& error);

// Covers the whole screen with a white window for a moment, then uncovers it: every window
// under it must draw itself again.
bool cover_and_uncover(const std::string& display, std::string& error);

}  // namespace window_test
