// The fuzz target's committed corpus, replayed in every build: the decoder's rules hold for each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/terminal/decoder_property.h"
#include "tests/support/files.h"

TEST(DecoderCorpus, EveryInputGivesValidBytesAndReleasesEveryKey) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VELQ_DECODER_CORPUS)) {
    const std::string bytes = testing_support::read_file(entry.path());
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    EXPECT_EQ(velq_fuzz::check_decoder(data), "") << entry.path();
    ++files;
  }
  EXPECT_GE(files, 5) << "the corpus is missing";
}

TEST(DecoderCorpus, ChunksCarryTheirBytesToTheDecoder) {
  // [delay][length][bytes]: the three bytes of a Down press reach the decoder whole.
  const std::vector<std::uint8_t> data = {0, 3, 0x1b, '[', 'B'};
  EXPECT_EQ(velq_fuzz::check_decoder(data), "");
  host::terminal::InputDecoder d;
  std::vector<std::uint8_t> out;
  d.feed(std::span(data).subspan(2), host::terminal::Time{}, out);
  EXPECT_TRUE(d.any_held());
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0xE0, 0x50}));
}
