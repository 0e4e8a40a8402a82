// The screen read as text from the simulator's text memory: which picture is shown, where the
// highlight is, and the characters as UTF-8.
#include "host/screen/screen_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "content/picture_table.h"
#include "host/screen/shown_picture.h"
#include "host/web/screen_report.h"
#include "tests/support/sim_run.h"

namespace {

using host::screen::Highlight;

pc::VgaState vga_of(const std::vector<std::uint16_t>& cells) {
  pc::VgaState vga;
  vga.reset_mode3();
  std::copy(cells.begin(), cells.end(), vga.text.begin());
  return vga;
}

// One run: the menu, Down, Down (Hall of Fame), Right... keys as the frames below need them.
const char* const SCRIPT =
    "100 press down\n104 release down\n"    // Results
    "200 press enter\n204 release enter\n"  // Results opened
    "400 press esc\n404 release esc\n"
    "500 press down\n504 release down\n"  // Hall of Fame
    "600 press down\n604 release down\n"  // Tutorial
    "700 press down\n704 release down\n"  // Dampflok
    "800 press enter\n804 release enter\n"
    "1000 press esc\n1004 release esc\n"
    "1100 press up\n1104 release up\n"  // Tutorial
    "1200 press enter\n1204 release enter\n"
    "1300 press end\n1304 release end\n"  // its last page
    "1700 press esc\n1704 release esc\n"
    "1800 press esc\n1804 release esc\n";  // the farewell

struct Case {
  std::uint64_t frame;
  std::optional<std::string> picture;  // ShownPicture::name()
  std::optional<Highlight> lit;
};

TEST(ScreenText, TellsThePictureTheHighlightAndTheText) {
  const std::vector<Case> cases = {
      {30, "Menu", Highlight{12, 2, 11, "Editorial"}},
      {150, "Menu", Highlight{13, 2, 9, "Results"}},
      {300, "Results", std::nullopt},
      {650, "Menu", Highlight{15, 2, 10, "Tutorial"}},
      {900, "Dampflok / Kohlenklau", std::nullopt},
      {1250, "Tutorial", std::nullopt},
      {1650, "Tutorial", std::nullopt},
      {1900, std::nullopt, std::nullopt},
  };
  testing_support::SimRun run;
  run.keys = SCRIPT;
  run.trace = false;
  for (const Case& c : cases) run.dumps.push_back(c.frame);
  const testing_support::SimResult result = testing_support::run_sim(run);
  ASSERT_EQ(result.status, 18) << result.err;
  for (const Case& c : cases) {
    SCOPED_TRACE("frame " + std::to_string(c.frame));
    const pc::VgaState vga = vga_of(result.dumps.at(c.frame));
    const auto shown = host::screen::shown_picture(vga);
    ASSERT_EQ(shown.has_value(), c.picture.has_value());
    if (shown) {
      EXPECT_EQ(shown->name(), *c.picture);
    }
    // The window's title: the picture's name, nothing for the menu or no picture; cut to fit.
    std::array<char, 64> name{};
    const std::size_t n = host::screen::shown_name(vga, name.data(), name.size());
    EXPECT_EQ(std::string(name.data(), n), shown && !shown->menu ? *c.picture : "");
    if (shown && !shown->menu) {
      EXPECT_EQ(host::screen::shown_name(vga, name.data(), 3), 3u);
    }
    const auto lit = host::screen::highlight(vga);
    if (c.lit) {
      EXPECT_EQ(lit, c.lit);
      EXPECT_TRUE(shown->menu);
    } else if (shown) {
      EXPECT_FALSE(shown->menu);
    }
  }
  // The tutorial's last page is its bottom rows, and the text says so in UTF-8.
  const pc::VgaState bottom = vga_of(result.dumps.at(1650));
  const content::PictureInfo& tutorial = content::entry_picture_info(2);
  EXPECT_EQ(host::screen::shown_picture(bottom)->top_row, tutorial.shown_rows - 25);
  // The screen the program leaves is cleared: 25 empty lines.
  EXPECT_EQ(host::screen::screen_text(vga_of(result.dumps.at(1900))), std::string(24, '\n'));
  EXPECT_NE(host::screen::screen_text(bottom).find("\xC3"), std::string::npos) << "German text with umlauts";
}

TEST(ScreenText, UmlautsAndLineCharactersComeOutAsUtf8) {
  pc::VgaState vga;
  vga.reset_mode3();
  const std::uint8_t row[] = {0x84, 0x94, 0x81, 0xE1, 0xCD, 0x20, 0x00, 0x20};  // ä ö ü ß ═, blanks
  for (std::size_t i = 0; i < std::size(row); ++i) vga.text[i] = static_cast<std::uint16_t>(0x0700 | row[i]);
  const std::string text = host::screen::screen_text(vga);
  EXPECT_EQ(text.substr(0, text.find('\n')), "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xE2\x95\x90");
  EXPECT_FALSE(host::screen::shown_picture(vga).has_value()) << "a blank screen is no picture";
  EXPECT_FALSE(host::screen::highlight(vga).has_value());
}

TEST(ScreenReport, NewsOnlyWhenCharactersOrTheHighlightChange) {
  pc::VgaState vga;
  vga.reset_mode3();
  host::web::ScreenReport report;
  ASSERT_TRUE(report.frame(vga).has_value()) << "the first screen is news";
  EXPECT_FALSE(report.frame(vga).has_value());
  vga.dac[5] = {40, 0, 0};  // the pulse
  vga.text[5] = 0x0A20;     // another colour, no highlight
  EXPECT_FALSE(report.frame(vga).has_value());
  vga.text[5] = 0x5020;  // into the pulse's background
  EXPECT_TRUE(report.frame(vga).has_value());
  vga.text[6] = 0x0741;
  const auto news = report.frame(vga);
  ASSERT_TRUE(news.has_value());
  EXPECT_EQ(news->text.substr(0, 7), "      A");
}

}  // namespace
