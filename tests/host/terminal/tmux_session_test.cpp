// velquorinth in tmux, driven with send-keys (no key releases there: the fallback path), its
// screen read with capture-pane -e through a terminal emulator and compared with what a user
// should see: the highlight where it shows, the simulator's screens of the same frames, the
// title, a pane one row short or smaller, show mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "tests/host/terminal/menu_highlight.h"
#include "tests/host/terminal/session_script.h"
#include "tests/host/terminal/vterm_screen.h"
#include "tests/support/files.h"
#include "tests/support/path_lookup.h"
#include "tests/support/run.h"
#include "tests/support/sim_run.h"
#include "text/cp437.h"

namespace {

using namespace std::chrono_literals;
using velq_test::expect_clean_end;
using velq_test::highlighted_label;
using velq_test::VtermScreen;

const std::string hint =
    "velquorinth 1997 \xC2\xB7 Pfeile w\xC3\xA4hlen \xC2\xB7 Enter \xC3\xB6"
    "ffnen \xC2\xB7 Esc zur\xC3\xBC"
    "ck/Ende";

class Tmux {
 public:
  Tmux() : socket_("velq-test-" + std::to_string(::getpid())) {}
  ~Tmux() { run("kill-server"); }
  std::string run(const std::string& args) {
    return testing_support::command_output("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  // A session running the script in a pane of columns x rows.
  void start(const velq_test::SessionScript& script, int columns, int rows) {
    run("new-session -d -s velq -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " 'sh " +
        script.path("run.sh") + "'");
    rows_ = rows;
    columns_ = columns;
  }
  // A session running a shell command in a pane of columns x rows.
  void start_command(const std::string& command, int columns, int rows) {
    run("new-session -d -s velq -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " '" +
        command + "'");
    rows_ = rows;
    columns_ = columns;
  }
  void resize(int columns, int rows) {
    run("resize-window -t velq -x " + std::to_string(columns) + " -y " + std::to_string(rows));
    columns_ = columns;
    rows_ = rows;
  }
  void keys(const std::string& names) { run("send-keys -t velq " + names); }
  std::string title() {
    std::string t = run("display -p -t velq '#{pane_title}'");
    if (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
  }
  // The pane as a terminal emulator shows the captured lines with their colours.
  // With `whole_lines`, the blanks at the lines' ends too, with their colours.
  VtermScreen capture(bool whole_lines = false) {
    const std::string text = run(std::string("capture-pane -p -e ") + (whole_lines ? "-N " : "") + "-t velq");
    VtermScreen s(rows_, columns_);
    // Each captured line placed at its row: a line feed after the last would scroll. The
    // colours carry on from line to line, as capture-pane writes them.
    std::size_t start = 0;
    for (int row = 0; start < text.size() && row < rows_; ++row) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      s.feed("\x1b[" + std::to_string(row + 1) + ";1H");
      s.feed(std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
    return s;
  }
  // Captures until `matches` holds for the pane; false after `timeout`.
  template <typename Pred>
  bool wait_for(Pred matches, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (matches(capture())) return true;
      std::this_thread::sleep_for(30ms);
    }
    return false;
  }

 private:
  std::string socket_;
  int columns_ = 80, rows_ = 25;
};

// Text memory's glyphs of `rows` rows against the pane, which shows them from (top, left).
bool shows_dump(const VtermScreen& s, const std::vector<std::uint16_t>& dump, int rows, int top = 0,
                int left = 0) {
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 80; ++col) {
      const char32_t want = cp437::to_unicode[dump[static_cast<std::size_t>(row * 80 + col)] & 0xFF];
      if (s.cell(top + row, left + col).glyph != want) return false;
    }
  }
  return true;
}

bool have_tmux() { return testing_support::have_tool("tmux"); }

TEST(TmuxSession, MenuPictureBackAndOutWithTheTerminalRestored) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  velq_test::SessionScript script;
  Tmux tmux;
  tmux.start(script, 100, 30);
  ASSERT_TRUE(script.wait_for("pid", 10s));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(highlighted_label(tmux.capture()), "Editorial") << "the first entry selected";
  EXPECT_EQ(tmux.title(), hint) << "the title says which keys work";

  tmux.keys("Down");
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(highlighted_label(tmux.capture()), "Results") << "Down from Editorial selects Results";
  tmux.keys("Down");
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(highlighted_label(tmux.capture()), "Hall of Fame") << "Down from Results selects Hall of Fame";

  tmux.keys("Enter");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(highlighted_label(tmux.capture()), "no menu") << "Enter opened the picture";
  EXPECT_EQ(tmux.title(), "Hall of Fame \xC2\xB7 " + hint) << "the title names the picture";
  tmux.keys("Escape");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(script.program_running()) << "the first Esc closes the picture only";
  EXPECT_EQ(highlighted_label(tmux.capture()), "Hall of Fame") << "back on the menu, on the same entry";
  EXPECT_EQ(tmux.title(), hint) << "on the menu the keys alone";
  tmux.keys("Escape");
  expect_clean_end(script, 10s);
  EXPECT_EQ(tmux.title(), "shell") << "the title as it was before";
}

// A pane of 80x24 (what an 80x25 terminal running tmux with its status line gives): the screen
// without its last row (blank on the menu), and the title says so.
TEST(TmuxSession, APaneOneRowShortShowsAllButTheLastRow) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  testing_support::SimRun sim;
  sim.dumps = {30};
  sim.extra = {"--frames", "40"};
  sim.trace = false;
  const auto menu = testing_support::run_sim(sim).dumps.at(30);

  velq_test::SessionScript script;
  Tmux tmux;
  tmux.start(script, 80, 24);
  ASSERT_TRUE(script.wait_for("pid", 10s));
  EXPECT_TRUE(tmux.wait_for([&](const VtermScreen& s) { return shows_dump(s, menu, 24); }, 5s))
      << "rows 0-23 of the menu";
  EXPECT_EQ(highlighted_label(tmux.capture()), "Editorial");
  EXPECT_EQ(tmux.title(), hint + " \xC2\xB7 Zeile 25 ausgeblendet");
  tmux.keys("Down");
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(highlighted_label(tmux.capture()), "Results");
  tmux.keys("Escape");
  expect_clean_end(script, 10s);
}

// Smaller than that: the message says how to go on, is redrawn as the pane changes, and Esc
// leaves from wherever the program is.
TEST(TmuxSession, ASmallerPaneSaysHowToGoOnAndEscLeaves) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  velq_test::SessionScript script;
  Tmux tmux;
  tmux.start(script, 79, 24);
  ASSERT_TRUE(script.wait_for("pid", 10s));
  auto message = [](const std::string& size) {
    return [size](const VtermScreen& s) {
      std::u32string all;
      for (int row = 0; row < s.rows(); ++row) all += s.line(row) + U" ";
      std::u32string wide(size.begin(), size.end());
      return all.find(U"80x25") != std::u32string::npos && all.find(wide) != std::u32string::npos &&
             all.find(U"or press Esc to leave") != std::u32string::npos;
    };
  };
  EXPECT_TRUE(tmux.wait_for(message("79x24"), 5s)) << "the message, with both sizes";
  tmux.resize(60, 20);
  EXPECT_TRUE(tmux.wait_for(message("60x20"), 5s)) << "redrawn for the new size";
  tmux.resize(80, 25);
  EXPECT_TRUE(tmux.wait_for([](const VtermScreen& s) { return highlighted_label(s) == "Editorial"; }, 5s))
      << "the menu once the pane is large enough";
  EXPECT_EQ(tmux.title(), hint);

  tmux.keys("Enter");  // a picture, where one Esc would only close it
  std::this_thread::sleep_for(500ms);
  tmux.resize(70, 20);
  EXPECT_TRUE(tmux.wait_for(message("70x20"), 5s));
  tmux.keys("Escape");
  expect_clean_end(script, 10s);
}

// Ctrl+F5 writes the screen as a PNG into the pictures folder and the title says where, for a
// few seconds; the program never sees the key.
TEST(TmuxSession, CtrlF5SavesAScreenshotInThePicturesFolder) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string home = testing_support::temp_dir("home");
  std::filesystem::create_directories(home + "/Pictures");
  velq_test::SessionScript script("HOME=" + home + " XDG_CONFIG_HOME=" + home + "/.config");
  Tmux tmux;
  tmux.start(script, 80, 25);
  ASSERT_TRUE(script.wait_for("pid", 10s));
  ASSERT_TRUE(tmux.wait_for([](const VtermScreen& s) { return highlighted_label(s) == "Editorial"; }, 5s));
  tmux.keys("C-F5");
  std::string png;
  for (int i = 0; i < 100 && png.empty(); ++i) {
    std::this_thread::sleep_for(50ms);
    // Not the hidden file it is staged in: the screenshot, once it is in place.
    for (const auto& f : std::filesystem::directory_iterator(home + "/Pictures"))
      if (f.path().filename().string().front() != '.') png = f.path().string();
  }
  ASSERT_FALSE(png.empty()) << "no screenshot in " << home << "/Pictures";
  EXPECT_EQ(std::filesystem::path(png).filename().string().rfind("velquorinth-", 0), 0u) << png;
  EXPECT_EQ(std::filesystem::path(png).extension(), ".png");
  const std::string bytes = testing_support::read_file(png);
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // IHDR first: 1440x1080, the screenshots' usual 4:3 form.
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x05\xa0\0\0\x04\x38", 8));
  EXPECT_NE(bytes.find("pHYs"), std::string::npos) << "the display's pixel aspect";
  EXPECT_NE(tmux.title().find("Screenshot saved: " + png), std::string::npos) << tmux.title();
  EXPECT_EQ(highlighted_label(tmux.capture()), "Editorial") << "the program saw no key";
  EXPECT_TRUE(tmux.wait_for([&](const VtermScreen&) { return tmux.title() == hint; }, 8s))
      << "the title goes back to the keys: " << tmux.title();
  tmux.keys("Down");
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(highlighted_label(tmux.capture()), "Results");
  tmux.keys("Escape");
  expect_clean_end(script, 10s);
  std::filesystem::remove_all(home);
}

// Show mode: the script plays in real time, looping, showing what the simulator shows for the
// same frames; the user's first key ends it and works; Esc on the menu still ends the program.
TEST(TmuxSession, ShowModePlaysTheScriptUntilAUserKey) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string keys =
      "10 press down\n14 release down\n"    // Results
      "60 press enter\n64 release enter\n"  // its picture
      "160 press esc\n164 release esc\n"    // back on the menu
      "200 press up\n204 release up\n"      // Editorial
      "260 release up\n";                   // nothing: the round lasts until frame 260
  testing_support::SimRun sim;
  sim.keys = keys;
  sim.dumps = {40, 120, 220};
  sim.extra = {"--frames", "230"};
  sim.trace = false;
  const auto dumps = testing_support::run_sim(sim).dumps;
  const std::string dir = testing_support::temp_dir("show");
  testing_support::write_file(dir + "/show.keys", keys);

  velq_test::SessionScript script("", "--play " + dir + "/show.keys");
  Tmux tmux;
  tmux.start(script, 80, 25);
  ASSERT_TRUE(script.wait_for("pid", 10s));
  // The simulator's screen of a frame, glyph for glyph, with the label a user sees highlighted.
  auto state = [&](std::uint64_t frame, std::string label) {
    return [&, frame, label](const VtermScreen& s) {
      return shows_dump(s, dumps.at(frame), 25) && highlighted_label(s) == label;
    };
  };
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(tmux.wait_for(state(40, "Results"), 6s)) << "the menu after the script's Down";
    EXPECT_EQ(tmux.title(), "velquorinth 1997 \xC2\xB7 Show \xC2\xB7 any key takes over");
    ASSERT_TRUE(tmux.wait_for(state(120, "no menu"), 6s)) << "the picture after the script's Enter";
    ASSERT_TRUE(tmux.wait_for(state(220, "Editorial"), 6s)) << "the menu after the script's Esc and Up";
  }
  // In the picture of the third round the user presses Enter: the show ends, Enter closes
  // the picture, and nothing of the script comes any more.
  ASSERT_TRUE(tmux.wait_for(state(120, "no menu"), 6s));
  tmux.keys("Enter");
  EXPECT_TRUE(tmux.wait_for([](const VtermScreen& s) { return highlighted_label(s) == "Results"; }, 2s))
      << "the user's Enter closed the picture";
  EXPECT_EQ(tmux.title(), hint) << "the show is over";
  const auto end = std::chrono::steady_clock::now() + 4500ms;  // longer than a round of the show
  while (std::chrono::steady_clock::now() < end) {
    ASSERT_EQ(highlighted_label(tmux.capture()), "Results") << "the show went on";
    std::this_thread::sleep_for(100ms);
  }
  tmux.keys("Escape");
  expect_clean_end(script, 10s);
  std::filesystem::remove_all(dir);
}

// The process's state letter from /proc: 'T' while stopped.
char process_state(const std::string& pid) {
  const std::string stat = testing_support::read_file("/proc/" + pid + "/stat");
  const std::size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

// Any of the menu's labels on the pane: the program's screen where the shell's should be.
bool shows_a_label(const VtermScreen& s) {
  for (int row = 0; row < s.rows(); ++row)
    for (const std::u32string_view label : velq_test::MENU_LABELS)
      if (s.line(row).find(label) != std::u32string::npos) return true;
  return false;
}

// Suspended from an interactive shell, as less and vim are: by Ctrl+Z in the program, or by
// kill -TSTP from elsewhere. The shell's screen comes back with nothing of the program's on it,
// the process stops, and `fg` brings the whole screen back; the end is as usual.
TEST(TmuxSession, CtrlZAndKillTstpSuspendToTheShellAndFgRedrawsEverything) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  testing_support::SimRun sim;
  sim.dumps = {30};
  sim.extra = {"--frames", "40"};
  sim.trace = false;
  const auto menu = testing_support::run_sim(sim).dumps.at(30);
  for (const bool from_outside : {false, true}) {
    SCOPED_TRACE(from_outside ? "kill -TSTP" : "Ctrl+Z");
    const std::string dir = testing_support::temp_dir("suspend");
    testing_support::write_file(dir + "/run", "echo $$ > " + dir +
                                                  "/pid\nexec env VELQUORINTH_HOST=terminal " + VELQ_BINARY +
                                                  " > " + dir + "/out 2> " + dir + "/err\n");
    Tmux tmux;
    tmux.run("new-session -d -s velq -x 80 -y 25 \"env PS1='$ ' ENV= sh -i\"");
    tmux.keys("-l 'sh " + dir + "/run'");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for([&](const VtermScreen& s) { return shows_dump(s, menu, 25); }, 10s))
        << "the menu";
    std::string pid = testing_support::read_file(dir + "/pid");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    ASSERT_FALSE(pid.empty());
    for (int round = 1; round <= 5; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      if (from_outside) {
        ::kill(std::stoi(pid), SIGTSTP);
      } else {
        tmux.keys("C-z");
      }
      const auto until = std::chrono::steady_clock::now() + 5s;
      while (process_state(pid) != 'T' && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
      ASSERT_EQ(process_state(pid), 'T') << "not stopped";
      ASSERT_TRUE(tmux.wait_for(
          [](const VtermScreen& s) {
            for (int row = 0; row < s.rows(); ++row)
              if (s.line(row).find(U"Stopped") != std::u32string::npos) return true;
            return false;
          },
          5s))
          << "the shell did not get its screen back";
      EXPECT_FALSE(shows_a_label(tmux.capture())) << "the program's screen on the shell's";
      tmux.keys("fg Enter");
      EXPECT_TRUE(tmux.wait_for([&](const VtermScreen& s) { return shows_dump(s, menu, 25); }, 5s))
          << "the whole menu back after fg";
      EXPECT_EQ(highlighted_label(tmux.capture()), "Editorial");
    }
    tmux.keys("Escape");
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (::kill(std::stoi(pid), 0) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    tmux.keys("-l 'echo $? > " + dir + "/status.tmp; mv " + dir + "/status.tmp " + dir + "/status'");
    tmux.keys("Enter");
    const auto st_until = std::chrono::steady_clock::now() + 5s;
    while (!std::filesystem::exists(dir + "/status") && std::chrono::steady_clock::now() < st_until)
      std::this_thread::sleep_for(20ms);
    EXPECT_EQ(testing_support::read_file(dir + "/status"), "18\n");
    EXPECT_EQ(testing_support::read_file(dir + "/out"), "velquorinth 1997\n\n");
    // Nothing was written to the shell's screen on the way: not a pulse, not a label.
    EXPECT_FALSE(shows_a_label(tmux.capture())) << "the program wrote on the shell's screen";
    std::filesystem::remove_all(dir);
  }
}

}  // namespace

namespace {

// The VGA's 16 colours after a mode-3 set, written down here on their own.
constexpr std::uint32_t VGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// velquorinth --export's .utf8.ans, shown by cat in tmux, against the simulator's text memory
// while the viewer shows the same picture: every cell's glyph, foreground and background.
TEST(TmuxSession, CatOfAnExportedUtf8AnsShowsTheSimulatorsCellsAndColours) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string dir = testing_support::temp_dir("export");
  const auto exported =
      testing_support::run({VELQ_BINARY, "--export", dir + "/pack"}, testing_support::captured());
  ASSERT_EQ(exported.status, 0) << exported.err;
  struct Case {
    std::string label, keys;  // the keys open the picture by frame 150 (a document scrolled to its end)
    int rows;                 // the rows cat leaves on the 26-row pane: the picture's last
  };
  const Case cases[] = {
      // The first five Down presses lead to Dampflok, the fifth entry.
      {"Dampflok",
       "10 press down\n11 release down\n20 press down\n21 release down\n30 press down\n"
       "31 release down\n40 press down\n41 release down\n70 press enter\n71 release enter\n",
       23},
      {"Editorial", "70 press enter\n71 release enter\n100 press end\n101 release end\n", 25},
  };
  for (const Case& c : cases) {
    testing_support::SimRun sim;
    sim.keys = c.keys;
    sim.dumps = {150};
    sim.trace = false;
    sim.extra = {"--frames", "160"};
    const auto r = testing_support::run_sim(sim);
    ASSERT_EQ(r.dumps.count(150), 1u) << r.err;
    const auto& dump = r.dumps.at(150);
    Tmux tmux;
    tmux.start_command("cat " + dir + "/pack/" + c.label + ".utf8.ans; sleep 30", 80, 26);
    const auto shown = [&](const VtermScreen& s) { return shows_dump(s, dump, c.rows); };
    ASSERT_TRUE(tmux.wait_for(shown, 5s)) << c.label << ": the pane does not show the picture's glyphs";
    const VtermScreen s = tmux.capture(true);
    int wrong = 0;
    for (int row = 0; row < c.rows; ++row)
      for (int col = 0; col < 80; ++col) {
        const std::uint8_t attr = dump[static_cast<std::size_t>(row * 80 + col)] >> 8;
        const auto cell = s.cell(row, col);
        if (cell.fg != VGA[attr & 0x0F] || cell.bg != VGA[attr >> 4 & 0x07]) {
          if (++wrong <= 3)
            ADD_FAILURE() << c.label << " (" << row << ", " << col << "): attribute " << std::hex << int(attr)
                          << " shown " << cell.fg << " on " << cell.bg;
        }
      }
    EXPECT_EQ(wrong, 0) << c.label;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
