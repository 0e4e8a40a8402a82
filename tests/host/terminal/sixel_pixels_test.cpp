// velquorinth in a real xterm started as a VT340 (sixel graphics on), under Xvfb: screenshots of
// xterm's window hold the simulator's frames scaled as the host scales them (render::Scaler onto
// the 80x25 cells, 4:3, black around), up to sixel's percent colours; on the menu, whose pulse
// must match one of the simulator's frames, and in the tutorial after End. An xterm that does not
// report sixel gets text, and after the end the window shows the shell only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "host/terminal/pixel_mode.h"
#include "render/render.h"
#include "render/scaler.h"
#include "tests/host/terminal/session_script.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/path_lookup.h"
#include "tests/support/png_file.h"
#include "tests/support/run.h"
#include "tests/support/xvfb.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::PngFile;

using Pixels = std::vector<std::uint32_t>;

// A level as the terminal shows it after the encoder's percent: within one of this.
int through_percent(int level) {
  const int percent = (level * 100 + 127) / 255;
  return (percent * 255 + 50) / 100;
}

// Pixels of `shot` farther than one step a channel from `expected` gone through percent; stops
// counting past `limit`.
// Pixels that differ among the first `count` (the rows compared).
int mismatches(const Pixels& shot, const Pixels& expected, int limit, std::size_t count) {
  int bad = 0;
  for (std::size_t i = 0; i < std::min(count, shot.size()) && bad <= limit; ++i) {
    for (const int shift : {16, 8, 0}) {
      const int want = through_percent(static_cast<int>((expected[i] >> shift) & 0xFF));
      const int got = static_cast<int>((shot[i] >> shift) & 0xFF);
      if (got - want > 1 || want - got > 1) {
        ++bad;
        break;
      }
    }
  }
  return bad;
}

// The simulator's frames [first, last] after `keys`, each scaled as the host scales it onto
// 80x25 cells of cell_w x cell_h pixels.
std::vector<Pixels> expected_frames(const std::string& dir, const std::string& keys, int first, int last,
                                    int cell_w, int cell_h) {
  testing_support::write_file(dir + "/sim.keys", keys);
  std::vector<std::string> argv = {VELQ_SIM_PATH, "--keys", dir + "/sim.keys", "--frames",
                                   std::to_string(last + 1)};
  for (int f = first; f <= last; ++f)
    argv.insert(argv.end(), {"--png", std::to_string(f) + ":" + dir + "/" + std::to_string(f) + ".png"});
  const testing_support::RunResult r = testing_support::run(argv);
  EXPECT_TRUE(r.status == 124 || r.status == 18) << r.err;
  const host::terminal::PixelArea a = host::terminal::picture_area(cell_w, cell_h);
  render::Scaler scaler;
  scaler.set_target({a.x, a.y, a.width, a.height});
  auto image = std::make_unique<render::Image>();
  std::vector<Pixels> out;
  for (int f = first; f <= last; ++f) {
    const PngFile png = testing_support::read_png(dir + "/" + std::to_string(f) + ".png");
    EXPECT_EQ(png.width, render::WIDTH);
    EXPECT_EQ(png.height, render::HEIGHT);
    if (png.pixels.size() != image->size()) return {};
    for (std::size_t i = 0; i < image->size(); ++i) (*image)[i] = png.pixels[i] | 0xFF000000;
    Pixels canvas(static_cast<std::size_t>(a.area_width) * static_cast<std::size_t>(a.area_height),
                  0xFF000000);
    scaler.draw(*image, {0, 0, render::WIDTH, render::HEIGHT}, canvas, a.area_width);
    out.push_back(std::move(canvas));
  }
  return out;
}

void write_ppm(const std::string& path, const Pixels& p, int width, int height) {
  std::string out = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (const std::uint32_t c : p)
    out += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
  testing_support::write_file(path, out);
}

// Pixels xterm may show wrong beside an image it was sent: Debian's xterm (379) was seen to leave
// a stray pixel or three just right of an image's right edge, where no image sets one.
constexpr int XTERM_STRAYS = 8;

// xterm of 80x25 cells of its own font, without a border, on an Xvfb of its own, running the
// session script; as a VT340 with 256 colour registers (sixel on), or as it starts by default.
class XtermSession {
 public:
  static std::string missing() {
    for (const char* tool : {"xterm", "Xvfb", "xdotool", "import", "sixel2png"})
      if (!testing_support::have_tool(tool)) return std::string(tool) + " is not installed";
    return {};
  }
  void start(bool vt340) {
    xvfb_.emplace("1024x768x24", 15s);
    display_ = xvfb_->display();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start: " << xvfb_->error();
    testing_support::ChildOptions options;
    options.in = options.out = options.err = testing_support::Stream::null();
    options.env = {"DISPLAY=" + display_};
    options.grouping = testing_support::Grouping::group;
    options.term_grace = 2s;
    std::vector<std::string> argv = {"xterm", "-b", "0", "-geometry", "80x25", "-class", "velqsixel"};
    if (vt340)
      argv.insert(argv.end(), {"-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
                               "XTerm*numColorRegisters: 256"});
    argv.insert(argv.end(), {"-e", "sh", script.path("run.sh")});
    xterm_.emplace(argv, options);
    ASSERT_TRUE(script.wait_for("pid", 60s)) << "xterm did not start the session";
    window_ = testing_support::command_output(tool("xdotool") + "search --sync --class velqsixel | head -1");
    while (!window_.empty() && window_.back() == '\n') window_.pop_back();
    ASSERT_FALSE(window_.empty());
    testing_support::command_output(tool("xdotool") + "windowfocus --sync " + window_ + " 2>/dev/null");
  }
  void key(const char* name) {
    testing_support::command_output(tool("xdotool") + "key " + name);
    std::this_thread::sleep_for(300ms);
  }
  // xterm's window as it is now; empty when it cannot be read.
  PngFile screenshot() {
    const std::string file = script.path("shot.png");
    testing_support::command_output(tool("import") + "-window " + window_ + " png:" + file + " 2>/dev/null");
    try {
      return testing_support::read_png(file);
    } catch (const std::exception&) {
      return {};
    }
  }
  // Screenshots until one matches one of `frames` (polling, for a machine under load), or
  // `patience` is over: the fewest mismatching pixels seen. The window is 80x25 cells exactly.
  // The best screenshot and its frame are kept as KEEP.png and KEEP-expected.ppm.
  int best_match(const std::vector<Pixels>& frames, std::chrono::seconds patience, const std::string& keep) {
    int best = -1;
    const auto end = std::chrono::steady_clock::now() + patience;
    do {
      const PngFile shot = screenshot();
      if (!frames.empty() && shot.pixels.size() == frames[0].size()) {
        for (const Pixels& f : frames) {
          // xterm leaves a picture's last pixel rows out on the screen's last text row (it
          // draws bands only above it), so the pack's row 25, the terminal's last, keeps the
          // text layer there; the rows above are compared.
          const std::size_t compared =
              static_cast<std::size_t>(shot.width) * (shot.height - shot.height / 25);
          const int m = mismatches(shot.pixels, f, best < 0 ? static_cast<int>(f.size()) : best, compared);
          if (best >= 0 && m >= best) continue;
          best = m;
          fs::copy_file(script.path("shot.png"), keep + ".png", fs::copy_options::overwrite_existing);
          write_ppm(keep + "-expected.ppm", f, shot.width, shot.height);
          if (best <= XTERM_STRAYS) return best;
        }
      }
      std::this_thread::sleep_for(400ms);
    } while (std::chrono::steady_clock::now() < end);
    return best;
  }

  velq_test::SessionScript script;

 private:
  std::string tool(const char* name) const { return "DISPLAY=" + display_ + " " + name + " "; }

  std::optional<testing_support::Xvfb> xvfb_;
  std::optional<testing_support::ChildProcess> xterm_;  // ended before the X server
  std::string display_, window_;
};

// The share of a screenshot's pixels in its commonest colour.
double plain_share(const PngFile& shot) {
  if (shot.pixels.empty()) return 0;
  std::unordered_map<std::uint32_t, int> counts;
  int most = 0;
  for (const std::uint32_t p : shot.pixels) most = std::max(most, ++counts[p]);
  return static_cast<double>(most) / static_cast<double>(shot.pixels.size());
}

class SixelSession : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = XtermSession::missing(); !why.empty()) GTEST_SKIP() << why;
    dir_ = testing_support::temp_dir("sixel-session");
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  // xterm's cell in pixels, from its window: 80x25 cells without a border.
  static std::pair<int, int> cell_of(const PngFile& shot) { return {shot.width / 80, shot.height / 25}; }

  std::string dir_;
};

// Down three times from Editorial selects the tutorial; Enter opens it, End goes to its end.
constexpr const char* TUTORIAL_KEYS =
    "10 press down\n14 release down\n30 press down\n34 release down\n50 press down\n54 release down\n"
    "100 press enter\n104 release enter\n130 press end\n134 release end\n";

TEST_F(SixelSession, XtermShowsTheSimulatorsFramesAndNothingAfterTheEnd) {
  XtermSession x;
  x.start(true);
  if (HasFatalFailure()) return;
  std::this_thread::sleep_for(2s);
  const PngFile first = x.screenshot();
  ASSERT_GT(first.width, 0);
  ASSERT_EQ(first.width % 80, 0);
  ASSERT_EQ(first.height % 25, 0);
  const auto [cell_w, cell_h] = cell_of(first);

  // The menu: its pulse at some frame of one period.
  const std::vector<Pixels> menu = expected_frames(dir_, "", 300, 460, cell_w, cell_h);
  ASSERT_FALSE(menu.empty());
  EXPECT_LE(x.best_match(menu, 30s, dir_ + "/menu"), XTERM_STRAYS)
      << "pixels differ from every frame of the menu's pulse";

  // The tutorial after End, once its scroll has come to rest.
  x.key("Down");
  x.key("Down");
  x.key("Down");
  x.key("Return");
  x.key("End");
  const std::vector<Pixels> tutorial = expected_frames(dir_, TUTORIAL_KEYS, 1500, 1520, cell_w, cell_h);
  ASSERT_FALSE(tutorial.empty());
  EXPECT_LE(x.best_match(tutorial, 40s, dir_ + "/tutorial"), XTERM_STRAYS)
      << "pixels differ from the tutorial's end";

  x.key("Escape");
  x.key("Escape");
  velq_test::expect_clean_end(x.script, 30s);
  // The shell's screen: one colour but for the cursor, nothing left of the picture.
  std::this_thread::sleep_for(1s);
  const PngFile after = x.screenshot();
  EXPECT_GT(plain_share(after), 0.99);
  EXPECT_GT(mismatches(after.pixels, menu.back(), static_cast<int>(after.pixels.size()), after.pixels.size()),
            static_cast<int>(after.pixels.size()) / 2);
}

// xterm as it starts by default reports no sixel graphics: the menu is text in xterm's font,
// nowhere near the scaled picture.
TEST_F(SixelSession, AnXtermWithoutSixelGetsText) {
  XtermSession x;
  x.start(false);
  if (HasFatalFailure()) return;
  std::this_thread::sleep_for(2s);
  const PngFile first = x.screenshot();
  ASSERT_GT(first.width, 0);
  const auto [cell_w, cell_h] = cell_of(first);
  const std::vector<Pixels> menu = expected_frames(dir_, "", 300, 460, cell_w, cell_h);
  ASSERT_FALSE(menu.empty());
  EXPECT_GT(x.best_match(menu, 3s, dir_ + "/text"), static_cast<int>(menu[0].size()) / 20);
  x.key("Escape");
  velq_test::expect_clean_end(x.script, 30s);
}

}  // namespace
