// Shut-down, the farewell, the exit status and the start-up screen, through the simulator.
#include <gtest/gtest.h>

#include "content/pictures.h"
#include "tests/scenario/scenario.h"

using namespace scenario;

namespace {

// Drops the frame numbers, so a comparison covers content and order only; a start past the end
// gives an empty list.
std::vector<std::string> lines_after(const SimResult& r, std::size_t from) {
  std::vector<std::string> lines;
  for (std::size_t i = from; i < r.trace.size(); ++i)
    lines.push_back(r.trace[i].kind + " " + r.trace[i].text);
  return lines;
}

}  // namespace

TEST(ShutDown, RestoresTheMachineInOrderThenSaysFarewell) {
  Script s;
  s.press(10, "esc");
  s.release(20, "esc");
  // The limit of 100 lies well past the release, so status 18 means the program ended by itself; a
  // run cut off at its limit gives 124.
  const auto r = run(s, {15}, 100);
  EXPECT_EQ(r.status, 18);
  EXPECT_EQ(r.out, "velquorinth 1997\n\n") << "18 bytes with plain line feeds";
  EXPECT_EQ(r.dumps.at(15), menu_screen(0)) << "the menu stays while Esc is held";
  // The last key byte is Esc's release; after it comes the shut-down and nothing else.
  const auto release = find_line(r.trace, "in", "60 81");
  ASSERT_TRUE(release);
  const auto tail = lines_after(r, *release + 5);  // past the acknowledge and the EOI
  const std::vector<std::string> want = {
      "int 10 ax=0600 bx=0700 cx=0000 dx=184f",  // clear_screen: blank the window ...
      "int 10 ax=0200 bx=0000 cx=0000 dx=0000",  // ... and home the cursor
      "int 10 ax=0100 bx=0000 cx=0607 dx=0000",  // the underline cursor
      "int 10 ax=0003 bx=0000 cx=0000 dx=0000",  // mode 3, afresh
      "int 21 ax=2509 bx=0000 cx=0000 dx=e987",  // the machine's keyboard handler back
      "exit 18",
  };
  // Comparing whole lists also fails on an extra line, not just on a missing or misplaced one.
  EXPECT_EQ(tail, want);
  EXPECT_EQ(r.trace.back().frame, 20);
}

TEST(ShutDown, AFailingStandardOutputGivesStatus255) {
  Script s;
  s.tap(10, "esc");
  // Built by hand because the run helper has no parameter for the output path. Each write to
  // /dev/full fails with a full-device error on Linux.
  testing_support::SimRun run_full;
  run_full.keys = s.text();
  run_full.stdout_path = "/dev/full";
  const auto r = testing_support::run_sim(run_full);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.trace.back().text, "255");
}

TEST(StartUp, TheStartAttributeColoursEveryClearedScreenWithoutBlink) {
  // In 9f the top bit is the blink bit; without it 0x9F becomes 0x1F, so both 1f and 9f expect
  // 0x1F20.
  for (const auto& [attr, cell] :
       {std::pair{"1f", 0x1F20}, std::pair{"9f", 0x1F20}, std::pair{"07", 0x0720}}) {
    Script s;
    const Opened o = open_entry(s, 4);  // 23 rows: two cleared rows below
    // The first Esc closes the picture and the second, ten frames later, ends the program from the
    // menu. With entry 4 opened in frame 52, the taps fall in 57 and 67.
    s.tap(o.opened + 5, "esc");
    s.tap(o.opened + 15, "esc");
    const auto r = run(s, {0, o.drawn}, o.opened + 40, {"--start-attr", attr});
    EXPECT_EQ(r.status, 18) << attr;
    // Frame 0 still carries the attribute as given, blink bit included.
    EXPECT_EQ(r.dumps.at(0)[0] >> 8, std::stoi(attr, nullptr, 16)) << "the DOS screen it starts on";
    const auto& shown = r.dumps.at(o.drawn);
    for (int i = 23 * 80; i < 2000; ++i) ASSERT_EQ(shown[i], cell) << attr << " cell " << i;
    char scroll[64];
    // BH carries the fill attribute, so cell 0x1F20 gives bx=1f00; dx=184f is the bottom right
    // corner, row 24 and column 79.
    std::snprintf(scroll, sizeof scroll, "10 ax=0600 bx=%04x cx=0000 dx=184f", cell & 0xFF00);
    const auto first = find_line(r.trace, "int", scroll);
    ASSERT_TRUE(first) << attr;
    // Searching from the line after the first match demands a second clear instead of finding the
    // same one again.
    EXPECT_TRUE(find_line(r.trace, "int", scroll, *first + 1))
        << attr << ": the shut-down clears the same way";
  }
}

TEST(StartUp, AnotherVideoModeIsSwitchedToMode3) {
  const auto r = run(Script{}, {1}, 2, {"--start-mode", "7"});
  std::vector<std::string> ints;
  for (const auto& t : r.trace)
    if (t.kind == "int") ints.push_back(t.text);
  ASSERT_GE(ints.size(), 7u);
  // The mode query is the fourth call, as in a start on mode 3. Here the underline cursor and the
  // mode set come between it and the hiding of the cursor.
  EXPECT_EQ(ints[3], "10 ax=0f00 bx=0000 cx=0000 dx=0000");
  EXPECT_EQ(ints[4], "10 ax=0100 bx=0000 cx=0607 dx=0000");
  EXPECT_EQ(ints[5], "10 ax=0003 bx=0000 cx=0000 dx=0000");
  EXPECT_EQ(ints[6], "10 ax=0100 bx=0000 cx=0700 dx=0000") << "the cursor is hidden after the mode set";
  EXPECT_EQ(r.dumps.at(1), menu_screen(0));
}
