// The close request a window manager sends when the title bar's close button is clicked.
#pragma once
#include <string>

namespace window_test {

bool request_close(const std::string& display, const std::string& window_id, std::string& error);

}  // namespace window_test
