// The fuzz target's committed corpus, replayed in every build: the decoder's rules hold for each
// input, and each does what it was written for — the keys it presses reach the output.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/terminal/decoder_property.h"
#include "tests/support/files.h"

namespace {

struct Expected {
  std::vector<std::string> presses;
  int interrupts = 0;
};

// Every file of the corpus, with the key presses it holds, in order.
const std::map<std::string, Expected>& corpus_expectations() {
  static const std::map<std::string, Expected> table = {
      {"fallback_arrows",
       {{"ArrowUp", "ArrowDown", "ArrowRight", "ArrowLeft", "Home", "End", "Home", "End", "Home", "End",
         "Home", "End"}}},
      {"fallback_text_keys", {{"Tab", "Enter", "Enter", "Tab", "PageUp", "PageDown"}}},
      // Alt+x, over-long and broken sequences, text, other controls: only a bare CSI C (Right)
      // and the Ctrl+C byte count.
      {"junk", {{"ArrowRight"}, 1}},
      {"kitty_down_tap", {{"ArrowDown"}}},
      {"kitty_enter_tap", {{"Enter"}}},
      {"kitty_held_repeat", {{"ArrowUp", "ArrowUp", "ArrowUp", "PageUp"}}},
      {"kitty_keypad_focus", {{"Numpad2", "NumpadEnter"}}},
      {"lone_esc_and_split", {{"Escape", "ArrowDown", "Escape", "Escape"}}},
      {"many_keys_released_apart",
       {{"Escape", "ArrowUp", "ArrowDown", "Enter", "Enter", "Tab", "Enter", "Enter", "Tab", "ArrowUp",
         "Escape", "Escape", "Escape"}}},
      // Ctrl+C as the protocol reports it, its release, Ctrl+Shift+C, Alt+C and a plain c,
      // then the fallback byte, then a Down tap.
      {"ctrl_c", {{"ArrowDown"}, 2}},
  };
  return table;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  const std::string bytes = testing_support::read_file(path);
  return {bytes.begin(), bytes.end()};
}

TEST(DecoderCorpus, EveryInputKeepsTheRulesAndPressesItsKeys) {
  std::set<std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(VELQ_DECODER_CORPUS)) {
    const std::string name = entry.path().filename().string();
    seen.insert(name);
    const velq_fuzz::DecoderOutcome outcome = velq_fuzz::run_decoder(read_bytes(entry.path()));
    EXPECT_EQ(outcome.broken, "") << name;
    const auto expected = corpus_expectations().find(name);
    if (expected == corpus_expectations().end()) {
      ADD_FAILURE() << name << ": a corpus file without expectations in this table";
      continue;
    }
    EXPECT_EQ(outcome.presses, expected->second.presses) << name;
    EXPECT_EQ(outcome.interrupts, expected->second.interrupts) << name;
  }
  for (const auto& [name, expected] : corpus_expectations())
    EXPECT_TRUE(seen.count(name) != 0) << name << " is missing";
}

TEST(DecoderCorpus, TheRulesCatchWhatBreaksThem) {
  // [delay][length][bytes]: the three bytes of a Down press reach the decoder whole, and the
  // rules see its make and the synthetic break.
  const velq_fuzz::DecoderOutcome down =
      velq_fuzz::run_decoder(std::vector<std::uint8_t>{0, 3, 0x1b, '[', 'B'});
  EXPECT_EQ(down.broken, "");
  EXPECT_EQ(down.presses, std::vector<std::string>{"ArrowDown"});

  // The byte checks on their own: a break without its make, a stray prefix, an unknown code, a
  // make without its break.
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string broken;
  };
  const Case cases[] = {
      {{0xE0, 0x50, 0xE0, 0xD0}, ""},
      {{0xE0, 0xD0}, "a break for a key not held: 208"},
      {{0x1C, 0x9C, 0xE0}, "a prefix without a code"},
      {{0x1E, 0x9E}, "unknown code 30"},
      {{0x01}, "a make without its break"},
  };
  for (const Case& c : cases) {
    velq_fuzz::DecoderOutcome o;
    EXPECT_EQ(velq_fuzz::detail::check_bytes(c.bytes, o), c.broken);
  }
}

}  // namespace
