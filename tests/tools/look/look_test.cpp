// velquorinth-look as a user runs it: --help, the menu's names and the sources', one screen from
// a top row or the whole picture, and the errors of a bad command line or an unwritable file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/host/window/picture_compare.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;

struct LookRun {
  int status;
  std::string out, err;
};

class VelquorinthLook : public testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::temp_dir(); }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs velquorinth-look with `args` (already quoted for the shell).
  LookRun look(const std::string& args) {
    const std::string cmd =
        std::string("'") + VELQ_LOOK + "' " + args + " > " + dir_ + "/out 2> " + dir_ + "/err";
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, read_file(dir_ + "/out"), read_file(dir_ + "/err")};
  }
  window_test::Picture png(const std::string& name) {
    window_test::Picture p;
    std::string error;
    EXPECT_TRUE(window_test::read_png(dir_ + "/" + name, p, error)) << error;
    return p;
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

TEST_F(VelquorinthLook, HelpNamesEveryWayToCallItAndExits0) {
  const LookRun r = look("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* part : {"usage: velquorinth-look NAME [TOP_ROW] OUT.png", "--whole", "Dampflok",
                           "plain_art_1", "Hall of Fame", "hall_of_fame", "130 rows"})
    EXPECT_NE(r.out.find(part), std::string::npos) << "--help lacks " << part;
}

TEST_F(VelquorinthLook, TheMenusNamesAndTheSourcesNamesShowTheSamePicture) {
  ASSERT_EQ(look("plain_art_1 " + path("source.png")).status, 0);
  const auto source = png("source.png");
  EXPECT_EQ(source.w, 720);
  EXPECT_EQ(source.h, 400);
  for (const std::string name : {"Dampflok", "dampflok", "DAMPFLOK", "Plain_Art_1"}) {
    ASSERT_EQ(look(name + " " + path("named.png")).status, 0) << name;
    EXPECT_EQ(png("named.png").px, source.px) << name;
  }
  ASSERT_EQ(look("'hall of fame' 20 " + path("hall.png")).status, 0);
  ASSERT_EQ(look("hall_of_fame 20 " + path("hall2.png")).status, 0);
  EXPECT_EQ(png("hall.png").px, png("hall2.png").px);
  EXPECT_NE(png("hall.png").px, source.px);
}

// --whole: every stored row in one image, the same pixels as the screens from each top row.
TEST_F(VelquorinthLook, TheWholeTutorialIsOneImageOfItsScreens) {
  ASSERT_EQ(look("--whole Tutorial " + path("whole.png")).status, 0);
  const auto whole = png("whole.png");
  ASSERT_EQ(whole.w, 720);
  ASSERT_EQ(whole.h, 130 * 16);
  for (const int top : {0, 60, 105}) {
    SCOPED_TRACE(top);
    ASSERT_EQ(look("tutorial " + std::to_string(top) + " " + path("screen.png")).status, 0);
    const auto screen = png("screen.png");
    const std::vector<std::uint32_t> part(whole.px.begin() + top * 16 * 720,
                                          whole.px.begin() + (top + 25) * 16 * 720);
    EXPECT_EQ(part, screen.px);
  }
  // A short picture: its stored rows, no black screen's worth below them.
  ASSERT_EQ(look("--whole Lotos " + path("lotos.png")).status, 0);
  EXPECT_EQ(png("lotos.png").h, 23 * 16);
}

TEST_F(VelquorinthLook, ABadCommandLineIsOneLineAndStatus2AnUnwritableFileStatus1) {
  const struct {
    std::string args, says;
    int status;
  } cases[] = {
      {"", "needs a picture's name and an output file", 2},
      {"Dampflok", "needs a picture's name and an output file", 2},
      {"--whole Dampflok 3 " + path("x.png"), "needs a picture's name and an output file", 2},
      {"Zeppelin " + path("x.png"), "no picture 'Zeppelin'", 2},
      {"tutorial 130 " + path("x.png"), "TOP_ROW must be a row of 'tutorial' (0 to 129)", 2},
      {"tutorial 1x " + path("x.png"), "TOP_ROW must be a row of 'tutorial' (0 to 129)", 2},
      {"--all Lotos " + path("x.png"), "unknown option '--all'", 2},
      {"Lotos " + path("missing/x.png"), "cannot write '" + path("missing/x.png") + "'", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const LookRun r = look(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err.rfind("velquorinth-look: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(path("x.png")));
  }
  // Nothing but the one file is left in the folder of a written PNG (no temporary beside it).
  ASSERT_EQ(look("Lotos " + path("lotos.png")).status, 0);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 3u);  // out, err, lotos.png
}

}  // namespace
