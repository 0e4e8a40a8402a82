// The program's keyboard handler on the emulated keyboard controller and PIC.
#include "machine/keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/support/traced_machine.h"

namespace {

// Types scan codes into the emulated keyboard controller and compares what the program's handler
// leaves in the global key_state, in the port trace, in interrupt vector 9 and in the BIOS buffer.
// The fixture gives each test a machine of its own, but key_state belongs to the process, so it is
// zeroed before a test starts. Installing is left to the tests, because some type bytes first to
// see where they go without the handler. Fixed sequences come first, then installing and removing,
// then seeded random streams checked against a model of the table.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& k : key_state) k = 0;
  }
  // Runs after a failed ASSERT too, and while m still exists, so the handler is taken off the
  // machine it was put on. A test that has already removed it loses nothing: a second remove
  // writes no vector.
  void TearDown() override { remove_keyboard(); }

  // A copy by value lets one comparison cover the whole table, so an entry set by mistake fails a
  // test just as a missing one does.
  std::array<std::uint8_t, 128> table() const {
    std::array<std::uint8_t, 128> t{};
    for (int i = 0; i < 128; ++i) t[i] = key_state[i];
    return t;
  }
  void type(const std::vector<std::uint8_t>& bytes) {
    for (auto b : bytes) m->type_byte(b);
  }
  TracedMachine m;
};

}  // namespace

TEST_F(Keyboard, ByteSequencesGiveTheTable) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<int, int>> held;  // entries that end at 1; all others 0
  };
  // A break code is the make code with bit 7 set, so 0x9C clears entry 0x1C. The prefix 0xE0
  // selects no entry of its own: cursor-block Up and keypad 8 share 0x48. Bytes such as 0x7A must
  // leave no mark although they lie in the range of make codes.
  const std::vector<Case> cases = {
      {"Enter down", {0x1C}, {{0x1C, 1}}},
      {"Enter down and up", {0x1C, 0x9C}, {}},
      {"cursor-block Up", {0xE0, 0x48}, {{0x48, 1}}},
      {"cursor-block Up and release", {0xE0, 0x48, 0xE0, 0xC8}, {}},
      {"ten repeats then one release",
       {0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0xD0},
       {}},
      {"Up and Down together", {0x48, 0x50}, {{0x48, 1}, {0x50, 1}}},
      {"Down and Up together", {0x50, 0x48}, {{0x48, 1}, {0x50, 1}}},
      {"fake shift around the cursor block", {0xE0, 0x2A, 0xE0, 0x47}, {{0x2A, 1}, {0x47, 1}}},
      {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      {"controller bytes", {0x7A, 0x7E, 0x7F, 0xFA, 0xFE, 0xFF}, {}},
      {"keypad Enter", {0xE0, 0x1C}, {{0x1C, 1}}},
  };
  install_keyboard();
  for (const auto& c : cases) {
    // Cases such as "Enter down" end with a key held, which would show up in the next case.
    for (auto& k : key_state) k = 0;
    type(c.bytes);
    std::array<std::uint8_t, 128> want{};
    for (auto [entry, value] : c.held) want[entry] = static_cast<std::uint8_t>(value);
    EXPECT_EQ(table(), want) << c.name;
  }
}

TEST_F(Keyboard, EachByteIsReadAcknowledgedAndEnded) {
  install_keyboard();
  // Drops the accesses made by installing, so that the list below belongs to one byte alone.
  m.take();
  type({0x1C});
  // The scan code is read from port 0x60, then bit 7 of port 0x61 is pulsed to acknowledge it:
  // 0x30 is read, 0xB0 and then 0x30 are written. The 0x20 sent to port 0x20 ends the interrupt;
  // without it the PIC would hold back the next key.
  EXPECT_EQ(m.take(),
            (std::vector<std::string>{"in 60 1c", "in 61 30", "out 61 b0", "out 61 30", "out 20 20"}));
  EXPECT_EQ(m->port_b(), 0x30) << "port B keeps its other bits";
}

TEST_F(Keyboard, AKeyHeldBeforeInstallingReadsZeroUntilItsNextMake) {
  type({0x50});  // goes to the machine's own handler
  install_keyboard();
  EXPECT_EQ(key_state[0x50], 0);
  // A held key repeats its make code, so the table catches up at the first repeat after
  // installing.
  type({0x50});  // a repeat
  EXPECT_EQ(key_state[0x50], 1);
  type({0xD0});
  EXPECT_EQ(key_state[0x50], 0);
}

TEST_F(Keyboard, InstallTwiceRemoveOnceRestoresTheVector) {
  const pc::FarPtr original = m->vector(9);
  install_keyboard();
  const pc::FarPtr ours = m->vector(9);
  EXPECT_NE(ours, original);
  EXPECT_EQ(old_keyboard_vector, original);
  m.take();
  // If this call saved the current vector again, old_keyboard_vector would point to the program's
  // handler and removing would put that handler back in place of the original.
  install_keyboard();
  EXPECT_TRUE(m.take().empty()) << "a second install calls nothing";
  EXPECT_EQ(old_keyboard_vector, original) << "never overwritten with our own handler";
  remove_keyboard();
  EXPECT_EQ(m->vector(9), original);
  EXPECT_EQ(keyboard_installed, 0);
  remove_keyboard();
  // The trace was last emptied after the second install, so this single line covers both removes.
  EXPECT_TRUE(m.take().size() == 1) << "only the one vector write of the first remove";
  EXPECT_EQ(m->vector(9), original);
}

TEST_F(Keyboard, RemoveWithoutInstallDoesNothing) {
  const pc::FarPtr original = m->vector(9);
  remove_keyboard();
  EXPECT_TRUE(m.take().empty());
  EXPECT_EQ(m->vector(9), original);
}

TEST_F(Keyboard, NothingTypedWhileInstalledReachesTheBiosBuffer) {
  type({0x1E, 0x9E});  // 'a' before the program takes over
  ASSERT_EQ(m->bios_keyboard_buffer().size(), 1u);
  // Scan code 0x1E in the high byte, ASCII 0x61 in the low byte. The break 0x9E added no word of
  // its own.
  EXPECT_EQ(m->bios_keyboard_buffer()[0], 0x1E61);
  install_keyboard();
  type({0x1C, 0x9C, 0x01, 0x81, 0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x9E});
  remove_keyboard();
  EXPECT_EQ(m->bios_keyboard_buffer().size(), 1u) << "what was there before stays, nothing is added";
  // The count can reach 2 only if the machine's own handler gets the keys again, so this checks
  // the hand-back as well as the vector.
  type({0x30, 0xB0});  // 'b' after the program handed the keyboard back
  EXPECT_EQ(m->bios_keyboard_buffer().size(), 2u);
}

// Whole key events in random order, each with what it leaves in the table: a make holds its
// key, a break lets it go, prefixes and controller bytes hold nothing, Pause lets Ctrl and
// NumLock go (its sequence is their make and break).
TEST_F(Keyboard, RandomKeyEventsLeaveTheTableAsEachEventSays) {
  constexpr int ESC = 0x01, TAB = 0x0F, ENTER = 0x1C, CTRL = 0x1D, SHIFT = 0x2A, NUM_LOCK = 0x45, HOME = 0x47,
                UP = 0x48, PGUP = 0x49, END = 0x4F, DOWN = 0x50, PGDN = 0x51;
  struct Event {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<int, int>> leaves;  // entry, value
  };
  // Each event lists the value it leaves, zeros included, so the outcome does not depend on what
  // came before. Ctrl down followed by Pause, for example, ends with entry 0x1D at 0.
  const std::vector<Event> events = {
      {"Esc down", {0x01}, {{ESC, 1}}},
      {"Esc up", {0x81}, {{ESC, 0}}},
      {"Tab down", {0x0F}, {{TAB, 1}}},
      {"Tab up", {0x8F}, {{TAB, 0}}},
      {"Enter down", {0x1C}, {{ENTER, 1}}},
      {"Enter up", {0x9C}, {{ENTER, 0}}},
      {"keypad Enter down", {0xE0, 0x1C}, {{ENTER, 1}}},
      {"keypad Enter up", {0xE0, 0x9C}, {{ENTER, 0}}},
      {"Ctrl down", {0x1D}, {{CTRL, 1}}},
      {"Ctrl up", {0x9D}, {{CTRL, 0}}},
      {"cursor Up down", {0xE0, 0x48}, {{UP, 1}}},
      {"cursor Up up", {0xE0, 0xC8}, {{UP, 0}}},
      {"keypad 8 down", {0x48}, {{UP, 1}}},
      {"keypad 8 up", {0xC8}, {{UP, 0}}},
      {"cursor Down down", {0xE0, 0x50}, {{DOWN, 1}}},
      {"cursor Down up", {0xE0, 0xD0}, {{DOWN, 0}}},
      {"Home down", {0xE0, 0x47}, {{HOME, 1}}},
      {"Home up", {0xE0, 0xC7}, {{HOME, 0}}},
      {"End down", {0xE0, 0x4F}, {{END, 1}}},
      {"End up", {0xE0, 0xCF}, {{END, 0}}},
      {"PgUp down", {0xE0, 0x49}, {{PGUP, 1}}},
      {"PgUp up", {0xE0, 0xC9}, {{PGUP, 0}}},
      {"PgDn down", {0xE0, 0x51}, {{PGDN, 1}}},
      {"PgDn up", {0xE0, 0xD1}, {{PGDN, 0}}},
      {"fake Shift down", {0xE0, 0x2A}, {{SHIFT, 1}}},
      {"fake Shift up", {0xE0, 0xAA}, {{SHIFT, 0}}},
      {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {{CTRL, 0}, {NUM_LOCK, 0}}},
      {"controller acknowledge", {0xFA}, {}},
      {"controller resend", {0xFE}, {}},
      {"controller overrun", {0xFF}, {}},
  };
  install_keyboard();
  // A fixed seed gives the same streams on every run, so a failure can be repeated.
  std::mt19937 random(1997);
  for (int stream = 0; stream < 300; ++stream) {
    for (auto& k : key_state) k = 0;
    std::array<std::uint8_t, 128> want{};
    std::string said;
    const int length = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      const Event& e = events[random() % events.size()];
      type(e.bytes);
      // Later events overwrite earlier ones. Cursor Up down and then keypad 8 up leaves entry 0x48
      // at 0, because the two keys share it.
      for (const auto& [entry, value] : e.leaves) want[entry] = static_cast<std::uint8_t>(value);
      said += std::string(e.name) + ", ";
    }
    ASSERT_EQ(table(), want) << said;
  }
}

// Any byte stream leaves every entry 0 or 1, and the break codes of every key after it leave
// nothing held.
TEST_F(Keyboard, AnyByteStreamLeavesZerosAndOnesThatAllBreaksClear) {
  install_keyboard();
  std::mt19937 random(1997);
  std::array<std::uint8_t, 128> none{};
  for (int stream = 0; stream < 200; ++stream) {
    for (auto& k : key_state) k = 0;
    const int length = 1 + static_cast<int>(random() % 64);
    // The low eight bits are kept, so prefixes, controller bytes and broken sequences turn up, and
    // a stream may stop in the middle of one.
    for (int i = 0; i < length; ++i) m->type_byte(static_cast<std::uint8_t>(random()));
    for (int e = 0; e < 128; ++e) ASSERT_LE(key_state[e], 1) << "entry " << e << " stream " << stream;
    // The sweep also passes through 0xE0, 0xE1 and the controller bytes. An entry whose break code
    // the handler ignores must therefore not have been set by the stream in the first place.
    for (int b = 0x80; b <= 0xFF; ++b) m->type_byte(static_cast<std::uint8_t>(b));
    ASSERT_EQ(table(), none) << "stream " << stream;
  }
}
