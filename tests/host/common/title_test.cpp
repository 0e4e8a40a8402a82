// The hosts' titles: what each state of a run puts there.
#include "host/common/title.h"

#include <gtest/gtest.h>

#include "host/common/title_hint.h"

namespace {

// A message takes the place of both the show's text and the key hint, while a recording's time
// goes in front of whichever of them is shown. The hint starts with the name itself, so its first
// name.size() bytes are cut where the recording stands between.
TEST(Title, SaysTheRecordingTheMessageTheShowOrTheKeys) {
  using std::chrono::seconds;
  const std::string name = "velquorinth 1997", dot = " \xC2\xB7 ", rec = "\xE2\x97\x8F REC ";
  struct Case {
    host::TitleState state;
    std::string title;
  };
  // Hours appear only once reached: 61 s gives 1:01, 3725 s gives 1:02:05.
  const Case cases[] = {
      {{}, host::TITLE_HINT},
      {{true, std::nullopt, ""}, name + dot + "Show" + dot + "any key takes over"},
      {{true, std::nullopt, "Screenshot saved: x.png"}, name + dot + "Screenshot saved: x.png"},
      {{false, seconds(12), ""},
       name + dot + rec + "0:12" + std::string(host::TITLE_HINT).substr(name.size())},
      {{true, seconds(61), ""}, name + dot + rec + "1:01" + dot + "Show" + dot + "any key takes over"},
      {{false, seconds(3725), "Screenshot saved: y.png"},
       name + dot + rec + "1:02:05" + dot + "Screenshot saved: y.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::title_of(c.state), c.title);
}

}  // namespace
