/*
 * Puts a title together from left to right: the name, the recording marker if there is one, then
 * one ending. A message wins over the show's text, and the show's text over the key hint.
 */
#include "host/common/title.h"

#include <cstdio>

#include "host/common/title_hint.h"

namespace host {

namespace {

// Must stay the same text that TITLE_HINT begins with: title_of() cuts this many bytes off the
// hint.
constexpr const char* NAME = "velquorinth 1997";
constexpr const char* DOT = " \xC2\xB7 ";

}  // namespace

std::string recording_marker(std::chrono::steady_clock::duration running) {
  const long long s = std::chrono::duration_cast<std::chrono::seconds>(running).count();
  char text[48];
  // 3599 seconds give 59:59, 3600 give 1:00:00.
  if (s >= 3600)
    std::snprintf(text, sizeof text, "\xE2\x97\x8F REC %lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "\xE2\x97\x8F REC %lld:%02lld", s / 60, s % 60);
  return text;
}

std::string title_of(const TitleState& state) {
  std::string title = NAME;
  if (state.recording) title += DOT + recording_marker(*state.recording);
  if (!state.message.empty()) return title + DOT + state.message;
  if (state.show) return title + DOT + TITLE_SHOW;
  // The hint's keys, after its own name.
  return title + std::string(TITLE_HINT).substr(std::string(NAME).size());
}

}  // namespace host
