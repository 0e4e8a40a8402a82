/*
 * Turns key scripts into simulator runs and reads the results back, with a screen as 2000 cells of
 * 80 columns and a trace as lines of kind and text. A test fills a Script, often through walk_to
 * or open_entry, and hands it to run. It then compares dumps with screens built from the content
 * pictures, or checks in which frames the palette and scroll writes fall. The run table is shared:
 * selection looks for a highlight where menu_screen paints one.
 */
#include "tests/scenario/scenario.h"

#include <cstdio>

#include "content/picture_spans.h"
#include "content/picture_table.h"
#include "content/pictures.h"

namespace scenario {

int selection(const Screen& screen) {
  if (screen.size() < 2000) return -1;
  int found = -1;
  int cells_lit = 0;
  // Counts lit cells over the whole screen, so that a highlight left behind outside the found run
  // is noticed below.
  for (std::uint16_t cell : screen) cells_lit += (cell >> 8) == 0x50;
  for (int e = 0; e < 12; ++e) {
    bool lit = true;
    for (int i = 0; i < RUNS[e].width; ++i)
      lit = lit && (screen[RUNS[e].row * 80 + RUNS[e].column + i] >> 8) == 0x50;
    if (lit) {
      if (found >= 0) return -1;
      found = e;
    }
  }
  // Entry 0 needs exactly 11 lit cells; a twelfth anywhere else makes the answer -1.
  if (found >= 0 && cells_lit != RUNS[found].width) return -1;
  return found;
}

SimResult run(const Script& script, std::vector<std::uint64_t> dumps, std::uint64_t frames,
              std::vector<std::string> extra) {
  SimRun r;
  r.keys = script.text();
  r.dumps = std::move(dumps);
  r.extra = std::move(extra);
  r.extra.insert(r.extra.end(), {"--frames", std::to_string(frames)});
  return testing_support::run_sim(r);
}

std::vector<Colour> colour5_loads(const std::vector<TraceLine>& trace, std::int64_t after) {
  std::vector<Colour> loads;
  // The bound keeps the three component lines after the index write inside the trace.
  for (std::size_t i = 0; i + 3 < trace.size(); ++i) {
    if (trace[i].frame > after && trace[i].kind == "out" && trace[i].text == "3c8 05") {
      int c[3];
      for (int k = 0; k < 3; ++k) {
        // A following line that is no 3c9 write leaves its component at 0.
        unsigned v = 0;
        std::sscanf(trace[i + 1 + k].text.c_str(), "3c9 %x", &v);
        c[k] = static_cast<int>(v);
      }
      loads.push_back({trace[i].frame, c[0], c[1], c[2]});
    }
  }
  return loads;
}

std::vector<std::pair<std::int64_t, int>> row_scan_writes(const std::vector<TraceLine>& trace) {
  std::vector<std::pair<std::int64_t, int>> writes;
  for (const auto& t : trace) {
    unsigned v = 0;
    // The low byte selects the CRTC register and the high byte is its value: 3d4 0508 is recorded
    // as 5.
    if (t.kind == "outw" && std::sscanf(t.text.c_str(), "3d4 %x", &v) == 1 && (v & 0xFF) == 0x08)
      writes.emplace_back(t.frame, static_cast<int>(v >> 8));
  }
  return writes;
}

std::optional<std::size_t> find_line(const std::vector<TraceLine>& trace, const std::string& kind,
                                     const std::string& text, std::size_t from) {
  for (std::size_t i = from; i < trace.size(); ++i)
    if (trace[i].kind == kind && trace[i].text == text) return i;
  return std::nullopt;
}

std::uint64_t walk_to(Script& s, int entry) {
  static const std::array<std::vector<const char*>, 12> paths = {{
      {},
      {"down"},
      {"down", "down", "down"},
      {"down", "down"},
      {"down", "down", "down", "down"},
      {"down", "down", "down", "down", "right"},
      {"down", "down", "down", "down", "right", "right"},
      {"down", "down", "down", "down", "right", "right", "right"},
      {"down", "down", "down", "down", "right", "right", "right", "right"},
      {"down", "down", "down", "down", "down"},
      {"down", "down", "down", "down", "down", "right"},
      {"down", "down", "down", "down", "down", "right", "right"},
  }};
  // Ten frames a step outlast the delay of seven passes after a move, so no tap is swallowed.
  // Entry 2 takes taps at 10, 20 and 30 and returns 40.
  std::uint64_t f = 10;
  for (const char* key : paths[entry]) {
    s.tap(f, key);
    f += 10;
  }
  return f;
}

Opened open_entry(Script& s, int entry) {
  const std::uint64_t f = walk_to(s, entry);
  s.tap(f, "enter");
  const bool tall = entry <= 3;
  // The release in f + 1 is seen by the pass of f + 2. Entry 9 has f = 60, so it opens and is
  // drawn in 62.
  return {f, f + 2, tall ? f + 3 : f + 2, f + 4};
}

const std::uint16_t* entry_picture(int entry) {
  for (const auto& p : content::named_pictures())
    if (p.info->entry == entry) return p.cells.data();
  return nullptr;
}

int entry_rows(int entry) { return content::entry_picture_info(entry).shown_rows; }

bool looks_like(const Screen& a, const Screen& b) {
  if (a.size() != b.size()) return false;
  auto blank = [](std::uint16_t c) {
    const int ch = c & 0xFF;
    return ch == 0x00 || ch == 0x20 || ch == 0xFF;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (blank(a[i]) && blank(b[i])) {
      // Compares bits 12 to 14 only: 0x0720 matches 0x0F00, but not 0x5020.
      if (((a[i] >> 12) & 7) != ((b[i] >> 12) & 7)) return false;
    } else if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

Screen menu_screen(int selected) {
  Screen s(menu_picture, menu_picture + 2000);
  const Run& r = RUNS[selected];
  for (int i = 0; i < r.width; ++i) {
    auto& cell = s[r.row * 80 + r.column + i];
    // Keeps the character and replaces the whole attribute: 0x0741 becomes 0x5041.
    cell = static_cast<std::uint16_t>((cell & 0xFF) | 0x5000);
  }
  return s;
}

Screen picture_rows(const std::uint16_t* picture, int top, int count) {
  return Screen(picture + top * 80, picture + (top + count) * 80);
}

}  // namespace scenario
