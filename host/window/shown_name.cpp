/*
 * Keeps the character byte of each visible cell and asks for the name only on the first frame or
 * when one differs; a change of attribute alone does not count.
 */
#include "host/window/shown_name.h"

namespace host::window {

bool ShownName::frame(const pc::VgaState& vga) {
  if (name_of_ == nullptr) return false;
  bool changed = !seen_;
  const std::size_t start = vga.start_address();
  for (std::size_t i = 0; i < pc::SCREEN_CELLS; ++i) {
    const auto c = static_cast<std::uint8_t>(vga.text[(start + i) % pc::TEXT_CELLS] & 0xFF);
    if (chars_[i] != c) changed = true;
    // Stored even after a difference is found, as the next frame is compared with all cells.
    chars_[i] = c;
  }
  seen_ = true;
  if (!changed) return false;
  std::array<char, 128> buffer{};
  const std::string name(buffer.data(), name_of_(vga, buffer.data(), buffer.size()));
  if (name == name_) return false;
  name_ = name;
  return true;
}

}  // namespace host::window
