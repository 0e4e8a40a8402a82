// What a host's window or terminal title says at a moment: the pack's name, a recording's
// steady marker with its running time while one runs, then a message for a few seconds (where
// a screenshot went), else "Show · any key takes over" while a show plays, else the keys.
#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace host {

struct TitleState {
  bool show = false;                                             // a show plays
  std::optional<std::chrono::steady_clock::duration> recording;  // a recording runs, for this long
  std::string message;                                           // one line, or none
};

inline constexpr const char* TITLE_SHOW = "Show \xC2\xB7 any key takes over";

std::string title_of(const TitleState& state);

// "● REC 0:12", minutes and seconds, hours too past the first.
std::string recording_marker(std::chrono::steady_clock::duration running);

}  // namespace host
