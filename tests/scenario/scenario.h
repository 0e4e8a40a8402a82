// Helpers of the scenario tests: key scripts, the highlighted entry on a dumped screen, and the
// palette writes of a trace.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/sim_run.h"

namespace scenario {

using testing_support::SimResult;
using testing_support::SimRun;
using testing_support::TraceLine;
using Screen = std::vector<std::uint16_t>;

// The menu loop's first pass runs in the retrace of frame 2; a key pressed in frame F is first
// seen by the pass of frame F + 1.
inline constexpr std::int64_t FIRST_PASS = 2;

class Script {
 public:
  Script& press(std::uint64_t frame, const std::string& key) { return line(frame, "press " + key); }
  Script& release(std::uint64_t frame, const std::string& key) { return line(frame, "release " + key); }
  // Pressed in frame F, released in frame F + 1: exactly one pass sees it.
  Script& tap(std::uint64_t frame, const std::string& key) {
    press(frame, key);
    return release(frame + 1, key);
  }
  Script& line(std::uint64_t frame, const std::string& event) {
    text_ += std::to_string(frame) + " " + event + "\n";
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

struct Run {
  int column, row, width;
};
// The highlight runs of the twelve entries, as the menu shows them.
inline constexpr std::array<Run, 12> RUNS = {{{2, 12, 11},
                                              {2, 13, 9},
                                              {2, 15, 10},
                                              {2, 14, 14},
                                              {20, 20, 10},
                                              {31, 20, 6},
                                              {38, 20, 8},
                                              {47, 20, 7},
                                              {55, 20, 7},
                                              {24, 22, 11},
                                              {36, 22, 12},
                                              {49, 22, 7}}};

// The entry whose run alone carries the highlight attribute, or -1.
int selection(const Screen& screen);

// Runs the simulator with a script, dumping the given frames, with a frame limit.
SimResult run(const Script& script, std::vector<std::uint64_t> dumps, std::uint64_t frames,
              std::vector<std::string> extra = {});

struct Colour {
  std::int64_t frame;
  int red, green, blue;
  friend bool operator==(const Colour&, const Colour&) = default;
};
// Every load of DAC entry 5 (index 5, then three components) in a frame after `after`, in order.
std::vector<Colour> colour5_loads(const std::vector<TraceLine>& trace, std::int64_t after = -1);

// Preset-row-scan writes: frame and value of each "outw 3d4".
std::vector<std::pair<std::int64_t, int>> row_scan_writes(const std::vector<TraceLine>& trace);

// The index of the first trace line at or after `from` whose text matches kind and text.
std::optional<std::size_t> find_line(const std::vector<TraceLine>& trace, const std::string& kind,
                                     const std::string& text, std::size_t from = 0);

// Taps the Down/Right path from entry 0 to `entry`, ten frames apart from frame 10 on; returns
// the next free frame (at least 10).
std::uint64_t walk_to(Script& s, int entry);

// Walks to `entry` and opens it with an Enter tap. The viewer loads colour 5 in frame
// `opened`; a still picture is on the screen in that frame, a tall one a frame later, and the
// scroll loop's first pass runs in frame `first_pass`.
struct Opened {
  std::uint64_t enter, opened, drawn, first_pass;
};
Opened open_entry(Script& s, int entry);

// Each entry's picture and the rows the menu hands to the viewer.
const std::uint16_t* entry_picture(int entry);
int entry_rows(int entry);

// True when two screens look the same: blank cells (codes 0x00, 0x20, 0xFF) only need the same
// background colour, every other cell the same character and attribute.
bool looks_like(const Screen& a, const Screen& b);

// The menu picture as first drawn, with entry `selected` highlighted.
Screen menu_screen(int selected);

// Picture rows [top, top + count) of a picture, as the screen holds them.
Screen picture_rows(const std::uint16_t* picture, int top, int count);

}  // namespace scenario
