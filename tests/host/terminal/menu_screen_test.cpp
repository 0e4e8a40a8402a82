// The program's own screens through the encoder and a terminal emulator: after every frame the
// emulator shows text memory cell for cell, and the menu's labels stand at their cells in
// their colours, the selected one on the pulsing highlight.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/run_program.h"
#include "host/terminal/screen_encoder.h"
#include "pc/emulated_pc.h"
#include "tests/host/terminal/vterm_screen.h"
#include "text/cp437.h"

namespace {

using host::terminal::ColourMode;
using host::terminal::ScreenEncoder;

// The 16 colours of a VGA after a mode-3 set.
constexpr std::array<std::uint32_t, 16> default_colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::uint32_t dac_rgb(const std::array<std::uint8_t, 3>& c) {
  auto l = [](std::uint8_t v) { return static_cast<std::uint32_t>(v << 2 | v >> 4); };
  return l(c[0]) << 16 | l(c[1]) << 8 | l(c[2]);
}

// Feeds every presented frame through the encoder into an emulator, and checks after each
// that the emulator shows what text memory holds. A second encoder, for a terminal of 256
// colours, runs alongside; both count what they send.
class EmulatorHost final : public pc::Host {
 public:
  EmulatorHost()
      : term_(25, 80),
        encoder_(ColourMode::TrueColour),
        term256_(25, 80),
        encoder256_(ColourMode::Palette256) {
    encoder_.resize(80, 25);
    encoder256_.resize(80, 25);
  }

  void present(const pc::Frame& frame) override {
    std::string out;
    encoder_.encode(frame, out);
    term_.feed(out);
    bytes_[frame.number] = out.size();
    out.clear();
    encoder256_.encode(frame, out);
    term256_.feed(out);
    bytes256_[frame.number] = out.size();
    ++frames_;
    for (std::size_t i = 0; i < pc::SCREEN_CELLS && mismatches_ < 5; ++i) {
      const std::uint8_t code = frame.vga->text[i] & 0xFF;
      if (term_.cell(static_cast<int>(i / 80), static_cast<int>(i % 80)).glyph != cp437::to_unicode[code]) {
        ADD_FAILURE() << "frame " << frame.number << ": cell " << i << " is not code " << int(code);
        ++mismatches_;
      }
    }
    for (const auto& check : every_frame_) check(frame.number, term_, term256_, *frame.vga);
    if (const auto it = checks_.find(frame.number); it != checks_.end()) it->second(term_, *frame.vga);
  }

  using Check = std::function<void(const velq_test::VtermScreen&, const pc::VgaState&)>;
  void check_at(std::uint64_t frame, Check check) { checks_[frame] = std::move(check); }
  using FrameCheck = std::function<void(std::uint64_t, const velq_test::VtermScreen& truecolour,
                                        const velq_test::VtermScreen& palette256, const pc::VgaState&)>;
  void check_every_frame(FrameCheck check) { every_frame_.push_back(std::move(check)); }
  int frames() const { return frames_; }
  // Bytes sent for frames first..last, in 24-bit colour and in 256 colours.
  std::pair<std::size_t, std::size_t> bytes(std::uint64_t first, std::uint64_t last) const {
    std::size_t t = 0, p = 0;
    for (std::uint64_t f = first; f <= last; ++f) {
      t += bytes_.count(f) != 0 ? bytes_.at(f) : 0;
      p += bytes256_.count(f) != 0 ? bytes256_.at(f) : 0;
    }
    return {t, p};
  }

 private:
  velq_test::VtermScreen term_;
  ScreenEncoder encoder_;
  velq_test::VtermScreen term256_;
  ScreenEncoder encoder256_;
  int frames_ = 0;
  int mismatches_ = 0;
  std::map<std::uint64_t, Check> checks_;
  std::vector<FrameCheck> every_frame_;
  std::map<std::uint64_t, std::size_t> bytes_, bytes256_;
};

struct ProgramRun {
  std::unique_ptr<pc::EmulatedPc> machine = std::make_unique<pc::EmulatedPc>();
  EmulatorHost host;
  // Runs the program until `frames` frames were shown.
  void until(std::uint64_t frames) {
    machine->set_host(&host);
    machine->set_frame_limit(frames);
    EXPECT_THROW(host::run_program(*machine), pc::FrameLimitReached);
  }
};

// The menu as the pack is known to lay it out, written out here rather than read from the
// program's table: each entry's label, where its highlight run begins (one blank cell before the
// label, one after it) and the colour it has while not selected, in index order.
struct ExpectedEntry {
  std::u32string_view label;
  int column;
  int row;
  std::uint8_t normal_attr;
};
constexpr std::array<ExpectedEntry, 12> MENU = {{
    {U"Editorial", 2, 12, 0x0F},
    {U"Results", 2, 13, 0x0F},
    {U"Tutorial", 2, 15, 0x0F},
    {U"Hall of Fame", 2, 14, 0x0F},
    {U"Dampflok", 20, 20, 0x02},
    {U"Eule", 31, 20, 0x02},
    {U"Ritter", 38, 20, 0x02},
    {U"Katze", 47, 20, 0x02},
    {U"Clown", 55, 20, 0x02},
    {U"Nordlicht", 24, 22, 0x02},
    {U"Hafenstadt", 36, 22, 0x02},
    {U"Lotos", 49, 22, 0x02},
}};
constexpr std::uint8_t HIGHLIGHTED = 0x50;  // black on colour 5, the pulse's colour

// The run of entry `index`, blank, label, blank, in `fg` on `bg`. The blank ends keep the menu
// picture's colour until the run is first painted, so `ends_fg` is false for a run not yet
// painted: then only their glyph and background are checked.
void expect_run(const velq_test::VtermScreen& term, int index, std::uint32_t fg, std::uint32_t bg,
                bool ends_fg) {
  const ExpectedEntry& e = MENU[index];
  const std::u32string run = U" " + std::u32string(e.label) + U" ";
  for (std::size_t i = 0; i < run.size(); ++i) {
    const int col = e.column + static_cast<int>(i);
    const velq_test::ScreenCell cell = term.cell(e.row, col);
    EXPECT_EQ(cell.glyph, run[i]) << "entry " << index << " column " << col;
    if (ends_fg || (i != 0 && i + 1 != run.size())) {
      EXPECT_EQ(cell.fg, fg) << "entry " << index << " column " << col;
    }
    EXPECT_EQ(cell.bg, bg) << "entry " << index << " column " << col;
  }
}

void expect_highlighted(const velq_test::VtermScreen& term, int index, const pc::VgaState& vga) {
  expect_run(term, index, default_colours[HIGHLIGHTED & 0x0F], dac_rgb(vga.dac[5]), true);
}

// Not selected: the entry's own colours; `painted` once the highlight has left it.
void expect_normal(const velq_test::VtermScreen& term, int index, bool painted = false) {
  const std::uint8_t a = MENU[index].normal_attr;
  expect_run(term, index, default_colours[a & 0x0F], default_colours[a >> 4 & 0x07], painted);
}

// The program keeps its state in globals and runs once per process: one run, checked at two
// moments.
TEST(MenuOnTheTerminal, LabelsInTheirColoursAndTheHighlightFollowsAKey) {
  ProgramRun run;
  int checked = 0;
  run.host.check_at(40, [&](const velq_test::VtermScreen& term, const pc::VgaState& vga) {
    ++checked;
    const std::uint32_t highlight = dac_rgb(vga.dac[5]);
    EXPECT_EQ(highlight & 0x00FFFF, 0u) << "the highlight pulses through reds, never magenta";
    expect_highlighted(term, 0, vga);
    for (int i = 1; i < 12; ++i) expect_normal(term, i);
  });
  // Down pressed at frame 100 and let go at frame 108.
  run.machine->schedule_key(pc::retrace_start(100) + pc::HALF_FRAME_TICKS, 0xE0);
  run.machine->schedule_key(pc::retrace_start(100) + pc::HALF_FRAME_TICKS, 0x50);
  run.machine->schedule_key(pc::retrace_start(108) + pc::HALF_FRAME_TICKS, 0xE0);
  run.machine->schedule_key(pc::retrace_start(108) + pc::HALF_FRAME_TICKS, 0xD0);
  run.host.check_at(140, [&](const velq_test::VtermScreen& term, const pc::VgaState& vga) {
    ++checked;
    // Down from the editorial selects the results, the row below it.
    expect_highlighted(term, 1, vga);
    expect_normal(term, 0, true);  // the entry left behind is painted in its own colours
    for (int i = 2; i < 12; ++i) expect_normal(term, i);
  });
  // Every frame the highlight shows its colour, and in 256 colours the nearest match follows
  // the pulse.
  std::set<std::uint32_t> reds256;
  run.host.check_every_frame([&](std::uint64_t frame, const velq_test::VtermScreen& term,
                                 const velq_test::VtermScreen& term256, const pc::VgaState& vga) {
    if (frame < 2 || frame >= 100) return;  // the menu drawn, Down not yet pressed
    const ExpectedEntry& e = MENU[0];
    const std::uint32_t highlight = dac_rgb(vga.dac[5]);
    EXPECT_EQ(term.cell(e.row, e.column + 1).bg, highlight) << "frame " << frame;
    reds256.insert(term256.cell(e.row, e.column + 1).bg);
  });
  run.until(140);
  EXPECT_EQ(run.host.frames(), 141);
  EXPECT_EQ(checked, 2);
  // From level 47 down to black and up again: several of the 256 colours' reds.
  EXPECT_GE(reds256.size(), 4u) << "the 256-colour match is refreshed as the pulse moves";
  // A frame of the pulse costs a cursor move, the new background and the glyphs: a few dozen
  // bytes in 24-bit colour; in 256 colours only the frames whose match changes send anything.
  const auto [truecolour, palette256] = run.host.bytes(30, 99);
  EXPECT_LE(truecolour, 70u * 50u) << "bytes for 70 frames in 24-bit colour";
  EXPECT_LE(palette256, 20u * 45u) << "bytes for 70 frames in 256 colours";
  EXPECT_GT(palette256, 0u);
}

}  // namespace
