/*
 * Builds capture names from a local time and commits a staged file under the first one that is
 * free. A CaptureTarget fixes the folder, time and extension once, so each retry differs only in
 * its number.
 */
#include "capture/capture_name.h"

#include <cerrno>
#include <cstdio>

namespace capture {

std::string capture_file_name(const std::tm& t, int n, std::string_view extension) {
  char stamp[32];
  // tm_year counts from 1900 and tm_mon from 0: 97 and 2 print as 199703.
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string name = "velquorinth-" + std::string(stamp);
  if (n > 1) name += "-" + std::to_string(n);
  return name + std::string(extension);
}

std::tm local_time(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

CaptureTarget capture_target(const std::string& folder, std::chrono::system_clock::time_point when,
                             std::string_view extension) {
  CaptureTarget t{folder.empty() ? "." : folder, local_time(when), std::string(extension), ""};
  t.first = t.folder + "/" + capture_file_name(t.local, 1, extension);
  return t;
}

bool commit_under_free_name(files::StagedFile& file, const CaptureTarget& target, std::string& path,
                            std::string& error) {
  const std::string& folder = target.folder;
  const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (int n = 1; n <= 9999; ++n) {
    path = dir + capture_file_name(target.local, n, target.extension);
    bool exists = false;
    if (file.commit_new(path, exists, error)) return true;
    // Only a taken name is worth another number; other failures would end the same way, so they
    // return at once with commit_new's error.
    if (!exists) return false;
  }
  file.discard();
  // Set after discard(), which could otherwise change errno.
  errno = EEXIST;
  error = files::write_error(dir + capture_file_name(target.local, 1, target.extension));
  return false;
}

}  // namespace capture
