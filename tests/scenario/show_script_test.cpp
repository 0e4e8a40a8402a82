// The pack's own show, docs/show.keys, as velquorinth --show has it built in: it opens every
// one of the twelve entries in turn, scrolls each document to its end, closes each with the
// menu back, and one loop of it lasts about two minutes.
#include "host/common/show_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/picture_spans.h"
#include "host/common/key_script.h"
#include "tests/scenario/scenario.h"
#include "tests/support/files.h"

namespace {

TEST(ShowScript, TheBuiltInShowIsDocsShowKeys) {
  EXPECT_EQ(std::string(host::SHOW_SCRIPT), testing_support::read_file(VELQ_SOURCE_DIR "/docs/show.keys"));
}

TEST(ShowScript, ToursAllTwelveEntriesScrollingTheDocuments) {
  std::string error;
  const auto events = host::parse_key_script(host::SHOW_SCRIPT, error);
  ASSERT_TRUE(events) << error;
  // Enter presses in turn open and close an entry.
  std::vector<std::uint64_t> enters;
  for (const auto& e : *events)
    if (e.byte == 0x1C) enters.push_back(e.frame);
  ASSERT_EQ(enters.size(), 24u);
  std::vector<std::uint64_t> dumps;
  for (const std::uint64_t f : enters) dumps.push_back(f - 1);
  const std::uint64_t end = events->back().frame;
  dumps.push_back(end);
  const double seconds = static_cast<double>(end + 1) / 70.087;
  EXPECT_GT(seconds, 60);
  EXPECT_LT(seconds, 180);

  testing_support::SimRun run;
  run.keys = std::string(host::SHOW_SCRIPT);
  run.dumps = dumps;
  run.trace = false;
  run.extra = {"--frames", std::to_string(end + 1)};
  const auto r = testing_support::run_sim(run);
  EXPECT_EQ(r.status, 124) << "the show never ends the pack";

  const auto pictures = content::named_pictures();
  std::set<int> opened;
  for (std::size_t k = 0; k < 12; ++k) {
    const int entry = scenario::selection(r.dumps.at(enters[2 * k] - 1));
    ASSERT_GE(entry, 0) << "the menu, with one entry lit, before opening entry " << k;
    opened.insert(entry);
    const auto& before_close = r.dumps.at(enters[2 * k + 1] - 1);
    EXPECT_EQ(scenario::selection(before_close), -1) << "entry " << entry << " is open when it is closed";
    const auto picture =
        std::find_if(pictures.begin(), pictures.end(), [&](const auto& p) { return p.info->entry == entry; });
    ASSERT_NE(picture, pictures.end());
    if (picture->info->shown_rows > 25) {
      // Scrolled to its end: the screen holds the picture's last 25 rows.
      const auto last =
          picture->cells.subspan(static_cast<std::size_t>(picture->info->shown_rows - 25) * 80, 2000);
      EXPECT_TRUE(std::equal(last.begin(), last.end(), before_close.begin()))
          << picture->info->label << " is not scrolled to its end when it is closed";
    }
  }
  EXPECT_EQ(opened.size(), 12u) << "every entry, once";
  EXPECT_GE(scenario::selection(r.dumps.at(end)), 0) << "the loop ends on the menu";
}

}  // namespace
