// The picture viewer through the simulator: still and scroll views, and the frame counts of
// every scroll key.
#include <gtest/gtest.h>

#include <set>

#include "content/pictures.h"
#include "tests/scenario/scenario.h"

using namespace scenario;

namespace {

// Opens menu entries in the picture viewer with scripted keys and checks two records of the run:
// the frames in which the row scan register was written, and the screen dumps taken at chosen
// frames. The expected numbers share one scale: a text row is 16 scan lines, a step moves 8, and a
// page of 25 rows is 400 lines or 50 steps. A key pressed in frame f gives its first step in f + 1
// when the loop is ready for it. The helpers below turn a trace into step frames and build the
// lists to compare with.
constexpr int EDITORIAL = 0, TUTORIAL = 2;

// Keeps the frame of each row scan write from `from` to `to`, both included, and drops the value.
// Two writes in one frame give two entries and so fail against a plain range. Leaving the viewer
// can write the register as well, so callers end the window before that.
std::vector<std::int64_t> step_frames(const SimResult& r, std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> frames;
  for (const auto& [f, v] : row_scan_writes(r.trace))
    if (f >= from && f <= to) frames.push_back(f);
  return frames;
}

// Both ends are included: range(51, 100) has 50 entries, one page. A first above last gives an
// empty list.
std::vector<std::int64_t> range(std::int64_t first, std::int64_t last) {
  std::vector<std::int64_t> v;
  for (auto f = first; f <= last; ++f) v.push_back(f);
  return v;
}

// Appends the parts in the order given without sorting, so the caller lists them by rising frame.
std::vector<std::int64_t> join(std::initializer_list<std::vector<std::int64_t>> parts) {
  std::vector<std::int64_t> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

}  // namespace

TEST(Viewer, AStillPictureShowsItsRowsOverBlankRowsAndIgnoresScrollKeys) {
  Script s;
  const Opened o = open_entry(s, 4);
  s.tap(60, "down");
  s.tap(62, "pgdn");
  s.tap(64, "end");
  s.tap(80, "esc");
  const auto r = run(s, {o.drawn, 70, 83}, 84);
  const auto& shown = r.dumps.at(o.drawn);
  EXPECT_EQ(Screen(shown.begin(), shown.begin() + 23 * 80), picture_rows(picture_blocks.plain_art_1, 0, 23));
  // The picture has 23 rows, so cells 1840 to 1999 must be blank: a space (0x20) with attribute
  // 0x07. The fatal check stops at the first wrong cell.
  for (int i = 23 * 80; i < 2000; ++i) ASSERT_EQ(shown[i], 0x0720);
  EXPECT_EQ(r.dumps.at(70), shown);
  EXPECT_TRUE(step_frames(r, 0, 80).empty()) << "the still view never touches the scroll registers";
  EXPECT_EQ(r.dumps.at(83), menu_screen(4));
}

TEST(Viewer, PgDnNearTheEndStopsAtTheLimitAndKeysThereDoNothing) {
  Script s;
  const Opened o = open_entry(s, EDITORIAL);  // 47 rows: limit 352, less than a page
  // The taps below use absolute frames, so the test first makes sure that the scroll loop is
  // running well before frame 20.
  ASSERT_EQ(o.first_pass, 14u);
  s.tap(20, "pgdn");
  s.tap(80, "end");
  s.tap(82, "down");
  s.tap(84, "up");
  const auto r = run(s, {13, 64, 85}, 90);
  EXPECT_EQ(r.dumps.at(13), picture_rows(picture_blocks.editorial, 0, 25));
  // The window ends at 84 to leave out the step that Up makes in frame 85.
  EXPECT_EQ(step_frames(r, 0, 84), range(21, 64)) << "352 / 8 = 44 frames, one step each";
  const auto writes = row_scan_writes(r.trace);
  // A step to the middle of a row writes 8, and the next one, which reaches a row boundary, writes
  // 0. After an even number of steps the view is back on a whole row.
  for (std::size_t i = 0; i < 44; ++i) EXPECT_EQ(writes[i].second, i % 2 == 0 ? 8 : 0) << i;
  EXPECT_EQ(r.dumps.at(64), picture_rows(picture_blocks.editorial, 22, 25)) << "the last 25 rows";
  // End and Down at the limit leave the delay at 0: Up acts in the very next pass.
  EXPECT_EQ(step_frames(r, 65, 90), std::vector<std::int64_t>{85});
  // One step up from 352 is 344, which is 21 * 16 + 8: row 21 at the top with scan 8. The dump
  // holds only whole rows and shows the 21; the half row is visible in this register alone.
  EXPECT_EQ(writes.back().second, 8);
  EXPECT_EQ(r.dumps.at(85), picture_rows(picture_blocks.editorial, 21, 25));
}

TEST(Viewer, HeldPgDnPagesFiftyFramesThenRestsSeven) {
  Script s;
  const Opened o = open_entry(s, TUTORIAL);
  ASSERT_EQ(o.first_pass, 44u);
  s.press(50, "pgdn");
  s.release(200, "pgdn");  // in the middle of the third page: that page still runs to its end
  // The run goes on to 240 because a fourth page would start in frame 222, eight frames after the
  // third one ends, and must not come.
  const auto r = run(s, {100, 214}, 240);
  EXPECT_EQ(step_frames(r, 0, 240), join({range(51, 100), range(108, 157), range(165, 214)}));
  EXPECT_EQ(r.dumps.at(100), picture_rows(picture_blocks.tutorial, 25, 25));
  EXPECT_EQ(r.dumps.at(214), picture_rows(picture_blocks.tutorial, 75, 25));
}

// After every page move the scroll loop rests seven passes before it reads the keys again: a
// scroll key held through the move steps only from the eighth pass on.
TEST(Viewer, EveryPageMoveRestsSevenPassesBeforeTheNextKey) {
  struct Case {
    const char* move;
    std::vector<std::pair<std::uint64_t, const char*>> taps;  // the moves, tapped
    // Chosen so that it can move from where the last move ends: Up after End, Down after the
    // others. A key blocked at a limit would give no steps and hide the length of the rest.
    const char* held;                                         // held through the last move
    // Pressed while the last move is still running, so the key is already down when the rest
    // begins.
    std::uint64_t held_from, held_to;
    // For PgDn the page takes frames 51 to 100, the rest 101 to 107, and Down steps from 108. The
    // frame of the release still has its step, hence 120 as the end.
    std::vector<std::int64_t> steps;
  } cases[] = {
      {"PgDn", {{50, "pgdn"}}, "down", 60, 120, join({range(51, 100), range(108, 120)})},
      {"End", {{50, "end"}}, "up", 60, 280, join({range(51, 260), range(268, 280)})},
      {"PgUp",
       {{50, "end"}, {280, "pgup"}},
       "down",
       290,
       350,
       join({range(51, 260), range(281, 330), range(338, 350)})},
      {"Home",
       {{50, "end"}, {280, "home"}},
       "down",
       290,
       510,
       join({range(51, 260), range(281, 490), range(498, 510)})},
  };
  for (const auto& c : cases) {
    Script s;
    const Opened o = open_entry(s, TUTORIAL);
    ASSERT_EQ(o.first_pass, 44u);
    for (const auto& [frame, key] : c.taps) s.tap(frame, key);
    s.press(c.held_from, c.held);
    s.release(c.held_to, c.held);
    // Twenty frames more than the release, so a step made after it would appear in the list.
    const auto r = run(s, {}, c.held_to + 20);
    EXPECT_EQ(step_frames(r, 0, static_cast<std::int64_t>(c.held_to + 20)), c.steps) << c.move;
  }
}

TEST(Viewer, EndAndHomeRunTheWholePictureAFrameAStep) {
  Script s;
  open_entry(s, TUTORIAL);
  s.tap(50, "end");
  // End finishes in frame 260 and rests until 267, so this tap falls where keys are read again.
  s.tap(270, "home");
  const auto r = run(s, {260, 480}, 490);
  EXPECT_EQ(step_frames(r, 0, 490), join({range(51, 260), range(271, 480)})) << "1680 / 8 = 210 each way";
  EXPECT_EQ(r.dumps.at(260), picture_rows(picture_blocks.tutorial, 105, 25)) << "down to the last row";
  EXPECT_EQ(r.dumps.at(480), picture_rows(picture_blocks.tutorial, 0, 25));
}

TEST(Viewer, DownHeldStepsEveryFrameUpWithDownDoesNothingPgUpGoesToTheTop) {
  Script s;
  open_entry(s, EDITORIAL);
  s.press(20, "down");
  s.release(30, "down");
  // Up and Down are down together for ten frames at an offset of 80, where both have room to move.
  // Even a step and its reversal would leave writes at 41 to 50.
  s.press(40, "up");
  s.press(40, "down");
  s.release(50, "up");
  s.release(50, "down");
  s.tap(60, "pgup");  // from 80, less than a page: to 0
  const auto r = run(s, {30, 70}, 80);
  // Ten steps of 8 lead to 80, five rows down, and PgUp needs the same ten to return.
  EXPECT_EQ(step_frames(r, 0, 80), join({range(21, 30), range(61, 70)}));
  EXPECT_EQ(r.dumps.at(30), picture_rows(picture_blocks.editorial, 5, 25));
  EXPECT_EQ(r.dumps.at(70), picture_rows(picture_blocks.editorial, 0, 25));
}

TEST(Viewer, KeysHeldTogetherMoveOneAfterTheOtherInOnePass) {
  {
    // PgUp and PgDn: a page down (PgUp can't move at 0), rest, then up and down in one pass.
    Script s;
    open_entry(s, TUTORIAL);
    s.press(50, "pgup");
    s.press(50, "pgdn");
    s.release(160, "pgup");  // during the second pass's PgDn move
    s.release(160, "pgdn");
    const auto r = run(s, {}, 220);
    // After the first page and its rest come 100 steps without a gap: PgUp in 108 to 157, then
    // PgDn in 158 to 207. The rest therefore follows the whole pass, not each of its moves.
    EXPECT_EQ(step_frames(r, 0, 220), join({range(51, 100), range(108, 207)}));
  }
  {
    // Down with PgDn: one step, then the page from there, in consecutive frames.
    Script s;
    open_entry(s, TUTORIAL);
    s.press(50, "down");
    s.press(50, "pgdn");
    s.release(51, "down");
    s.release(51, "pgdn");
    const auto r = run(s, {101}, 120);
    EXPECT_EQ(step_frames(r, 0, 120), range(51, 101));
    // One step and a page make 51 steps or 408 lines, which is 25 * 16 + 8.
    EXPECT_EQ(row_scan_writes(r.trace).back().second, 8) << "408: half a row";
    EXPECT_EQ(r.dumps.at(101), picture_rows(picture_blocks.tutorial, 25, 25));
  }
  {
    // Home and End: to the top (already there), then to the end, in one pass.
    Script s;
    open_entry(s, TUTORIAL);
    s.tap(50, "down");
    s.press(60, "home");
    s.press(60, "end");
    s.release(61, "home");
    s.release(61, "end");
    const auto r = run(s, {}, 300);
    // Down has left the offset at 8, so the second group has 211 steps: one for Home in frame 61,
    // then 210 for End in 62 to 271.
    EXPECT_EQ(step_frames(r, 0, 300), join({range(51, 51), range(61, 271)}));
  }
}

TEST(Viewer, EscDuringAMoveIsSeenOnlyIfStillHeldWhenItEnds) {
  Script s;
  const Opened o = open_entry(s, TUTORIAL);
  s.tap(50, "pgdn");    // steps 51..100
  s.tap(60, "esc");     // pressed and released during the move: not seen
  s.tap(130, "pgdn");   // steps 131..180
  s.press(140, "esc");  // held past the end of the move
  s.release(190, "esc");
  // The dumps lie after the unseen Esc, one frame before the second Esc is released, and just
  // after that release.
  const auto r = run(s, {110, 189, 192}, 200);
  EXPECT_EQ(r.dumps.at(110), picture_rows(picture_blocks.tutorial, 25, 25)) << "still in the viewer";
  EXPECT_EQ(step_frames(r, 0, 189), join({range(51, 100), range(131, 180)}));
  EXPECT_EQ(r.dumps.at(189), picture_rows(picture_blocks.tutorial, 50, 25)) << "waiting for the release";
  EXPECT_EQ(r.dumps.at(192), menu_screen(TUTORIAL));
  (void)o;
}

TEST(Viewer, EscHeldWhenThePictureOpensClosesItOnRelease) {
  // One entry of each kind, since the scroll view and the still view must both handle the key.
  for (const int entry : {EDITORIAL, 4}) {
    Script s;
    const std::uint64_t f = walk_to(s, entry);
    s.press(f, "enter");
    // Esc goes down one frame after Enter and stays down until f + 20, so it is held when the
    // picture appears. The dump at f + 10 proves that the picture is still drawn.
    s.press(f + 1, "esc");
    s.release(f + 2, "enter");
    s.release(f + 20, "esc");
    const auto r = run(s, {f + 10, f + 22}, f + 30);
    const auto& shown = r.dumps.at(f + 10);
    // A long document fills the 25 rows of the screen; a shorter picture is compared over its own
    // rows only.
    const int rows = entry_rows(entry) < 25 ? entry_rows(entry) : 25;
    EXPECT_EQ(Screen(shown.begin(), shown.begin() + rows * 80), picture_rows(entry_picture(entry), 0, rows))
        << "entry " << entry << ": the picture is drawn";
    EXPECT_EQ(r.dumps.at(f + 22), menu_screen(entry)) << "entry " << entry;
    // Status 124 comes from the frame limit, so the program was still running in frame f + 30.
    EXPECT_EQ(r.status, 124) << "Esc in the viewer never ends the program";
  }
}

TEST(Viewer, LeavingAtHalfARowResetsTheRowScanInTheMenu) {
  Script s;
  open_entry(s, EDITORIAL);
  s.tap(20, "down");
  s.tap(30, "esc");
  const auto r = run(s, {}, 40);
  const auto writes = row_scan_writes(r.trace);
  // Fatal, because the next lines index both entries.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], (std::pair<std::int64_t, int>{21, 8}));
  // Without this write the menu would be shown shifted by the eight scan lines the viewer left
  // behind.
  EXPECT_EQ(writes[1], (std::pair<std::int64_t, int>{32, 0}));
}

TEST(Viewer, EveryDocumentScrollsToItsLastRowAndEveryArtPictureIsStill) {
  for (int entry = 0; entry < 4; ++entry) {
    const int count = entry_rows(entry);
    Script s;
    const Opened o = open_entry(s, entry);
    const std::uint64_t end = o.first_pass + 10;
    s.tap(end, "end");
    // The distance is the picture's height less one screen, in steps of 8. With 47 rows it is (752
    // - 400) / 8 = 44, so the last step falls in end + 44. This needs a picture of at least 25
    // rows.
    const std::uint64_t last = end + static_cast<std::uint64_t>(count * 16 - 400) / 8;
    // Twenty frames after the last step is past the seven-pass rest, so the tap is not lost.
    s.tap(last + 20, "esc");
    const auto r = run(s, {o.drawn, last}, last + 30);
    EXPECT_EQ(r.dumps.at(o.drawn), picture_rows(entry_picture(entry), 0, 25))
        << "entry " << entry << " opens at its top";
    EXPECT_EQ(step_frames(r, 0, static_cast<std::int64_t>(last + 20)),
              range(static_cast<std::int64_t>(end + 1), static_cast<std::int64_t>(last)))
        << "entry " << entry;
    EXPECT_EQ(r.dumps.at(last), picture_rows(entry_picture(entry), count - 25, 25)) << "entry " << entry;
  }
  for (int entry = 4; entry < 12; ++entry) {
    const int count = entry_rows(entry);
    Script s;
    const Opened o = open_entry(s, entry);
    // End would move furthest if a still picture could scroll, which makes it the key to try.
    s.tap(o.opened + 5, "end");
    s.tap(o.opened + 10, "esc");
    const auto r = run(s, {o.drawn}, o.opened + 20);
    EXPECT_TRUE(step_frames(r, 0, static_cast<std::int64_t>(o.opened + 10)).empty()) << "entry " << entry;
    const auto& shown = r.dumps.at(o.drawn);
    EXPECT_EQ(Screen(shown.begin(), shown.begin() + count * 80), picture_rows(entry_picture(entry), 0, count))
        << "entry " << entry;
    for (int i = count * 80; i < 2000; ++i) ASSERT_EQ(shown[i], 0x0720) << "entry " << entry << " cell " << i;
  }
}
