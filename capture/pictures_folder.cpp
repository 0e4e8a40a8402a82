/*
 * Chooses the folder for captures from a snapshot of the environment. pictures_folder() tries its
 * candidates in order and falls through whenever one is unset, malformed or not an existing
 * folder, ending at the working directory, which it does not check. For the user-dirs file it
 * relies on pictures_dir_setting(), which works on text alone and never touches the disk.
 */
#include "capture/pictures_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace capture {

namespace fs = std::filesystem;

namespace {

// Keeps unset (nothing) apart from set but empty, and copies the text out of the environment.
std::optional<std::string> variable(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

// With an error_code the test does not throw for a path that cannot be examined; it just answers
// false.
bool is_folder(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// The value of one line's double-quoted string, with the shell's backslash escapes.
std::optional<std::string> quoted(std::string_view s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      // Only blanks or a # comment may follow the closing quote: "/a" # mine gives /a, while "/a"b
      // is refused.
      const auto rest = s.substr(i + 1).find_first_not_of(" \t\r");
      if (rest != std::string_view::npos && s[i + 1 + rest] != '#') return std::nullopt;
      return out;
    }
    // A backslash is dropped only before a quote, backslash, dollar or backquote; before other
    // characters it stays in the value.
    if (c == '\\' && i + 1 < s.size() &&
        std::string_view("\"\\$`").find(s[i + 1]) != std::string_view::npos) {
      out += s[++i];
      continue;
    }
    out += c;
  }
  return std::nullopt;  // no closing quote
}

}  // namespace

FolderEnvironment FolderEnvironment::of_this_process() {
  FolderEnvironment env;
  env.home = variable("HOME");
  env.xdg_config_home = variable("XDG_CONFIG_HOME");
  env.xdg_pictures_dir = variable("XDG_PICTURES_DIR");
  std::error_code ec;
  env.working_directory = fs::current_path(ec).string();
  if (ec) env.working_directory = ".";
  return env;
}

std::optional<std::string> pictures_dir_setting(std::string_view user_dirs, std::string_view home) {
  std::optional<std::string> found;
  std::istringstream lines{std::string(user_dirs)};
  std::string line;
  constexpr std::string_view key = "XDG_PICTURES_DIR=";
  while (std::getline(lines, line)) {
    std::string_view s = line;
    // On a blank line the search finds nothing and returns npos; the min turns that into the
    // line's length.
    s.remove_prefix(std::min(s.find_first_not_of(" \t"), s.size()));
    if (s.substr(0, key.size()) != key) continue;
    const auto value = quoted(s.substr(key.size()));
    if (!value) continue;
    std::string path = *value;
    for (const std::string_view name : {"$HOME", "${HOME}"}) {
      // The name must end the value or be followed by a slash, so $HOMES/a is not expanded and
      // then fails the absolute path test. With home /h, $HOME/Pics becomes /h/Pics.
      if (path.compare(0, name.size(), name) == 0 &&
          (path.size() == name.size() || path[name.size()] == '/')) {
        path = home.empty() ? "" : std::string(home) + path.substr(name.size());
        break;
      }
    }
    if (path.empty() || path.front() != '/') continue;  // relative paths are not allowed
    // No break here: a later valid line replaces this one, but a malformed one leaves it standing.
    found = path;
  }
  return found;
}

std::string pictures_folder(const FolderEnvironment& env) {
  // Set in the environment, it comes first; relative paths are not allowed there either.
  if (std::string set = env.xdg_pictures_dir.value_or("");
      !set.empty() && set.front() == '/' && is_folder(set))
    return set;
  const std::string home = env.home.value_or("");
  // The base directory must be absolute; an empty or relative one is as if unset.
  std::string config = env.xdg_config_home.value_or("");
  if (config.empty() || config.front() != '/') config = home.empty() ? "" : home + "/.config";
  if (!config.empty()) {
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      const auto dir = pictures_dir_setting(text.str(), home);
      if (dir && is_folder(*dir)) return *dir;
    }
  }
  if (!home.empty() && is_folder(home + "/Pictures")) return home + "/Pictures";
  return env.working_directory;
}

}  // namespace capture
