// Where screenshots and recordings of the live hosts go: the user's pictures folder.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace capture {

// What the folder is found from. The hosts pass the process's own (of_this_process); tests
// pass their own.
struct FolderEnvironment {
  std::optional<std::string> home;             // $HOME
  std::optional<std::string> xdg_config_home;  // $XDG_CONFIG_HOME
  std::string working_directory;
  std::optional<std::string> xdg_pictures_dir;  // $XDG_PICTURES_DIR

  static FolderEnvironment of_this_process();
};

// $XDG_PICTURES_DIR when the environment sets it to an existing folder (an absolute path), else
// XDG_PICTURES_DIR from ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs when it names an
// existing folder, else ~/Pictures when it exists, else the working directory.
std::string pictures_folder(const FolderEnvironment& env);

// XDG_PICTURES_DIR as a user-dirs.dirs file sets it ("$HOME/..." with $HOME expanded, or an
// absolute path; the last assignment counts); nothing when it is missing or malformed.
std::optional<std::string> pictures_dir_setting(std::string_view user_dirs, std::string_view home);

}  // namespace capture
