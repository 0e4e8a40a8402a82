// The display primitives at the level of ports, text memory and the frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "machine/display.h"
#include "tests/support/traced_machine.h"

using Lines = std::vector<std::string>;

TEST(FineScroll, WritesPanningThenPresetRowScan) {
  struct Case {
    std::uint16_t pan;
    std::uint8_t row_scan;
    Lines ports;
    std::uint8_t panning_register, row_scan_register;
  };
  const Case cases[] = {
      {9, 0, {"out 3c0 33", "out 3c0 28", "outw 3d4 0008"}, 8, 0},
      {9, 8, {"out 3c0 33", "out 3c0 28", "outw 3d4 0808"}, 8, 8},
      {9, 24, {"out 3c0 33", "out 3c0 28", "outw 3d4 0808"}, 8, 8},
      {1, 0, {"out 3c0 33", "out 3c0 20", "outw 3d4 0008"}, 0, 0},
      {4, 15, {"out 3c0 33", "out 3c0 23", "outw 3d4 0f08"}, 3, 15},
  };
  for (const auto& c : cases) {
    TracedMachine m;
    m->inb(0x3DA);  // as every caller does: a retrace wait puts the flip-flop in index state
    m.take();
    set_fine_scroll(c.pan, c.row_scan);
    EXPECT_EQ(m.take(), c.ports) << "pan " << c.pan << " row scan " << int(c.row_scan);
    EXPECT_EQ(m->vga().panning(), c.panning_register);
    EXPECT_EQ(m->vga().preset_row_scan(), c.row_scan_register);
    EXPECT_EQ(m->vga().crtc[pc::CRTC_PRESET_ROW_SCAN] & 0xE0, 0) << "byte panning bits stay 0";
  }
}

TEST(Colour5, WritesIndexThenThreeComponentsAndTouchesNoCell) {
  TracedMachine m;
  const auto before = m->vga().text;
  set_colour5(63, 0, 0);
  EXPECT_EQ(m.take(), (Lines{"out 3c8 05", "out 3c9 3f", "out 3c9 00", "out 3c9 00"}));
  EXPECT_EQ(m->vga().dac[5], (std::array<std::uint8_t, 3>{63, 0, 0}));
  EXPECT_EQ(m->vga().dac[4], (std::array<std::uint8_t, 3>{42, 0, 0})) << "only entry 5 changes";
  EXPECT_EQ(m->vga().text, before);
}

// Each wait returns at the edge it names, reading 0x3DA at least once, also when it returns at
// once.
TEST(RetraceWaits, ReturnAtTheirEdgesInsideAndOutsideARetrace) {
  using Wait = void (*)();
  struct Case {
    const char* name;
    Wait wait;
    bool start_inside;
    pc::Ticks returns_at;  // relative to where the call is made, in terms of retrace 1
  };
  const pc::Ticks inside = pc::retrace_start(1) + 100;  // within retrace 1
  const pc::Ticks outside = 0;                          // between retraces 0 and 1
  const Case cases[] = {
      {"wait_retrace outside", &wait_retrace, false, pc::retrace_start(1)},
      {"wait_retrace inside", &wait_retrace, true, pc::retrace_start(2)},
      {"wait_retrace_start outside", &wait_retrace_start, false, pc::retrace_start(1)},
      {"wait_retrace_start inside", &wait_retrace_start, true, inside},
      {"wait_retrace_end outside", &wait_retrace_end, false, outside},
      {"wait_retrace_end inside", &wait_retrace_end, true, pc::retrace_end(1)},
  };
  for (const auto& c : cases) {
    TracedMachine m;
    if (c.start_inside) {
      // A key byte at a known moment inside retrace 1 brings the clock there.
      m->schedule_key(inside, 0x00);
      m->halt();
      m->halt();
      ASSERT_TRUE(pc::in_retrace(m->now())) << c.name;
      ASSERT_EQ(m->now(), inside);
    }
    m.take();
    c.wait();
    EXPECT_EQ(m->now(), c.returns_at) << c.name;
    const Lines lines = m.take();
    const auto reads = std::count_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("in 3da", 0) == 0; });
    EXPECT_GE(reads, 1) << c.name;
    ASSERT_FALSE(lines.empty());
    // The last read shows the state the wait waited for.
    const bool want_retrace = c.wait != &wait_retrace_end;
    EXPECT_EQ(lines.back(), want_retrace ? "in 3da 09" : "in 3da 00") << c.name;
  }
}

TEST(AttrRun, WrapsPastColumn79AndLeavesCharacters) {
  TracedMachine m;
  auto* cells = m->text_memory();
  for (int i = 0; i < 2000; ++i) cells[i] = static_cast<std::uint16_t>(0x0700 | (i & 0xFF));
  const auto before = m->vga().text;
  set_attr_run(75, 3, 10, 0x50);
  for (int i = 0; i < 2000; ++i) {
    const bool in_run = (i >= 3 * 80 + 75 && i < 4 * 80 + 5);
    EXPECT_EQ(cells[i] & 0xFF, before[i] & 0xFF) << "character of cell " << i;
    EXPECT_EQ(cells[i] >> 8, in_run ? 0x50 : 0x07) << "attribute of cell " << i;
  }
  EXPECT_TRUE(m.take().empty()) << "text memory only, no port";
  for (const std::int16_t count : {0, -1, -32768}) {
    const auto now = m->vga().text;
    set_attr_run(10, 10, count, 0x50);
    EXPECT_EQ(m->vga().text, now) << "count " << count;
  }
}

TEST(AttrRun, NeverWritesOutsideTextMemory) {
  TracedMachine m;
  const pc::VgaState before = m->vga();
  // From row 255 the offsets run past the 32 KiB of text memory, where nothing is written, and
  // wrap at 64 KiB to the start of the segment, as segment offsets do.
  set_attr_run(0, 255, 32767, 0x50);
  const pc::VgaState& after = m->vga();
  EXPECT_EQ(after.dac, before.dac);
  EXPECT_EQ(after.attr, before.attr);
  EXPECT_EQ(after.crtc, before.crtc);
  EXPECT_EQ(after.text[0], 0x5020) << "the wrapped run reaches offset 1";
  EXPECT_EQ(after.text[16383] >> 8, 0x50);
}

TEST(ShowRows, CopiesAtMost25RowsFromTheTop) {
  std::vector<TextCell> picture(255 * 80);
  std::iota(picture.begin(), picture.end(), TextCell{1});
  struct Case {
    std::uint8_t rows;
    int copied;
  };
  for (const Case c :
       {Case{0, 0}, Case{1, 80}, Case{20, 1600}, Case{25, 2000}, Case{26, 2000}, Case{255, 2000}}) {
    TracedMachine m;
    const auto before = m->vga().text;
    show_rows(picture.data(), c.rows);
    const auto& text = m->vga().text;
    for (int i = 0; i < 2200; ++i) {
      if (i < c.copied) {
        ASSERT_EQ(text[i], picture[i]) << "rows " << int(c.rows) << " cell " << i;
      } else {
        ASSERT_EQ(text[i], before[i]) << "rows " << int(c.rows) << " cell " << i;
      }
    }
    EXPECT_EQ(m->now(), 0) << "show_rows does not wait";
  }
}

TEST(ShowScreen, WaitsForARetraceThenCopies2000Cells) {
  TracedMachine m;
  std::vector<TextCell> picture(2100, 0x1E41);
  const auto before = m->vga().text;
  show_screen(picture.data());
  EXPECT_EQ(m->now(), pc::retrace_start(1));
  for (int i = 0; i < 2080; ++i) EXPECT_EQ(m->vga().text[i], i < 2000 ? 0x1E41 : before[i]);
}
