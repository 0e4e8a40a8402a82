// Names of screenshots and recordings: velquorinth-YYYYMMDD-HHMMSS.EXT in local time, with
// -2, -3 ... before the extension when the name is taken. A file is never replaced.
#pragma once
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>

#include "files/staged_file.h"

namespace capture {

// The name for attempt `n` (1: no number).
std::string capture_file_name(const std::tm& local_time, int n, std::string_view extension);

std::tm local_time(std::chrono::system_clock::time_point when);

// Where a capture into `folder` (the working directory when empty) taken at `when` goes.
struct CaptureTarget {
  std::string folder;  // "." for an empty one
  std::tm local{};     // `when` in local time, which names the file
  std::string extension;
  std::string first;  // the first name in the folder: where the file is staged
};

CaptureTarget capture_target(const std::string& folder, std::chrono::system_clock::time_point when,
                             std::string_view extension);

// Commits `file` into the target's folder under the first free name; the path it got in `path`.
// False (with a one-line `error`) when it cannot be written there.
bool commit_under_free_name(files::StagedFile& file, const CaptureTarget& target, std::string& path,
                            std::string& error);

}  // namespace capture
