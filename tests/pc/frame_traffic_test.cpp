// The digest of each frame's traffic: frames that repeat the one before are counted in a row,
// frames without any access repeat each other, and a keyboard byte or a different access ends
// the row.
#include "pc/frame_traffic.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Access {
  std::int64_t frame;
  std::uint64_t word;  // 0: a keyboard byte instead
};

TEST(FrameTraffic, CountsFramesThatRepeatTheOneBefore) {
  const struct {
    const char* what;
    std::vector<Access> accesses;
    std::int64_t asked_at;
    std::int64_t repeats;
  } cases[] = {
      {"nothing before frame 0", {}, 0, 0},
      {"one frame: nothing to repeat", {{0, 7}}, 1, 0},
      {"the same access three frames running", {{0, 7}, {1, 7}, {2, 7}}, 3, 2},
      {"the same two accesses in the same order", {{0, 7}, {0, 8}, {1, 7}, {1, 8}, {2, 7}, {2, 8}}, 3, 2},
      {"the order counts", {{0, 7}, {0, 8}, {1, 8}, {1, 7}}, 2, 0},
      {"a different value ends the row", {{0, 7}, {1, 7}, {2, 9}, {3, 9}}, 4, 1},
      {"the frame under way does not count yet", {{0, 7}, {1, 7}, {2, 7}}, 2, 1},
      {"a keyboard byte: neither its frame nor the next repeats",
       {{0, 7}, {1, 7}, {1, 0}, {2, 7}, {3, 7}},
       4,
       1},
      {"frames without accesses repeat each other", {{0, 7}, {5, 7}}, 5, 3},
      {"a long quiet stretch", {{0, 7}}, 1'000'001, 999'999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::FrameTraffic traffic;
    for (const Access& a : c.accesses) {
      if (a.word == 0) {
        traffic.input(a.frame);
      } else {
        traffic.note(a.frame, a.word);
      }
    }
    EXPECT_EQ(traffic.repeats_before(c.asked_at), c.repeats);
  }
}

}  // namespace
