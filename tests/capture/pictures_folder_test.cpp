// The pictures folder and the names of screenshots and recordings.
#include "capture/pictures_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "capture/capture_name.h"
#include "tests/support/sim_run.h"

namespace fs = std::filesystem;
using capture::FolderEnvironment;
using testing_support::temp_dir;
using testing_support::write_file;

// The second argument stands in for $HOME. The last valid line wins, so "/a" then "/b" gives "/b",
// but a relative path after "/a" leaves "/a" in force. $HOMEWORK must not be read as $HOME
// followed by more text.
TEST(PicturesFolder, TheSettingIsReadAsTheShellWouldReadIt) {
  struct Case {
    std::string file;
    std::optional<std::string> dir;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/anna/Bilder"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  "
       "XDG_PICTURES_DIR=\"$HOME/Fotos\"  # mine\n",
       "/home/anna/Fotos"},
      {"XDG_PICTURES_DIR=\"/srv/pictures\"\n", "/srv/pictures"},
      {"XDG_PICTURES_DIR=\"${HOME}/B\\\"ilder \\$1\"\n", "/home/anna/B\"ilder $1"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/anna"},
      {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"/b\"\n", "/b"},
      {"XDG_PICTURES_DIR=\"/a\"\nXDG_PICTURES_DIR=\"Bilder\"\n", "/a"},  // a relative path is ignored
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/Bilder\n", std::nullopt},    // unquoted
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\n", std::nullopt},  // unclosed
      {"#XDG_PICTURES_DIR=\"/x\"\n", std::nullopt},
      {"XDG_PICTURES_DIRS=\"/x\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(capture::pictures_dir_setting(c.file, "/home/anna"), c.dir) << c.file;
  // Without a home $HOME cannot be filled in, and the setting is dropped instead of turning into
  // "/x".
  EXPECT_EQ(capture::pictures_dir_setting("XDG_PICTURES_DIR=\"$HOME/x\"\n", ""), std::nullopt) << "no home";
}

TEST(PicturesFolder, UserDirsThenPicturesThenTheWorkingDirectory) {
  const std::string root = temp_dir();
  const std::string home = root + "/home", work = root + "/work", config = root + "/config";
  for (const auto& d : {home + "/.config", home + "/Bilder", home + "/Pictures", work, config})
    fs::create_directories(d);
  // The two files differ on purpose: this one names a folder that exists, the next one a folder
  // that is never created, so the result shows which file was read.
  write_file(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  write_file(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Missing\"\n");
  // The members of env are, in order, the home, XDG_CONFIG_HOME, the working directory and
  // XDG_PICTURES_DIR.
  struct Case {
    std::string what;
    FolderEnvironment env;
    std::string folder;
  };
  // The first candidate that is an existing folder wins: the environment's, the file's,
  // ~/Pictures, then the working directory. Passing work as XDG_CONFIG_HOME shows that it replaces
  // ~/.config: it holds no file, and the answer is ~/Pictures, not Bilder. Passing work as the
  // home gives a home without Pictures.
  const Case cases[] = {
      {"user-dirs.dirs in ~/.config", {home, std::nullopt, work, std::nullopt}, home + "/Bilder"},
      {"an empty XDG_CONFIG_HOME is unset", {home, "", work, std::nullopt}, home + "/Bilder"},
      {"a relative XDG_CONFIG_HOME is unset", {home, "config", work, std::nullopt}, home + "/Bilder"},
      {"a folder that does not exist: ~/Pictures", {home, config, work, std::nullopt}, home + "/Pictures"},
      {"no user-dirs.dirs: ~/Pictures", {home, work, work, std::nullopt}, home + "/Pictures"},
      {"no home", {std::nullopt, std::nullopt, work, std::nullopt}, work},
      {"no ~/Pictures either", {work, std::nullopt, work, std::nullopt}, work},
      // XDG_PICTURES_DIR in the environment, before the file.
      {"the environment's first", {home, std::nullopt, work, work}, work},
      {"the environment's before ~/Pictures", {home, config, work, home + "/Bilder"}, home + "/Bilder"},
      {"the environment's when it names a folder",
       {home, std::nullopt, work, root + "/none"},
       home + "/Bilder"},
      {"not when it is empty", {home, std::nullopt, work, ""}, home + "/Bilder"},
      {"nor when it is relative", {home, std::nullopt, work, "work"}, home + "/Bilder"},
  };
  for (const Case& c : cases) EXPECT_EQ(capture::pictures_folder(c.env), c.folder) << c.what;
  fs::remove_all(root);
}

// The fields are used as they stand, without mktime: 1900 + 97, month 2 + 1 padded to 03, and so
// on.
TEST(CaptureNames, StampedInLocalTimeWithANumberWhenTaken) {
  std::tm t{};
  t.tm_year = 97;
  t.tm_mon = 2;
  t.tm_mday = 29;
  t.tm_hour = 22;
  t.tm_min = 0;
  t.tm_sec = 7;
  // Number 1 is the plain name. From 2 on the number goes before the extension, so the file type
  // stays readable from the end of the name.
  EXPECT_EQ(capture::capture_file_name(t, 1, ".png"), "velquorinth-19970329-220007.png");
  EXPECT_EQ(capture::capture_file_name(t, 2, ".png"), "velquorinth-19970329-220007-2.png");
  EXPECT_EQ(capture::capture_file_name(t, 12, ".apng"), "velquorinth-19970329-220007-12.apng");
}
