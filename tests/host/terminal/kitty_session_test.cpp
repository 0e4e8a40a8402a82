// velquorinth in a real terminal that speaks the kitty keyboard protocol, under Xvfb, with keys
// from xdotool: the flags are pushed and popped, taps (press and release at once) still reach
// the program, and the session ends with the terminal restored.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/host/terminal/session_script.h"
#include "tests/support/child_process.h"
#include "tests/support/path_lookup.h"
#include "tests/support/run.h"
#include "tests/support/xvfb.h"

namespace {

using namespace std::chrono_literals;

TEST(KittySession, KeyboardProtocolSessionThroughARealTerminal) {
  for (const char* tool : {"kitty", "Xvfb", "xdotool"}) {
    if (!testing_support::have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const testing_support::Xvfb xvfb("1280x800x24", 10s);
  const std::string display = xvfb.display();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << xvfb.error();

  velq_test::SessionScript script;
  const std::string dump = script.path("bytes");
  // kitty and what it starts, in a group of their own: asked to end with SIGTERM, killed after 2 s.
  testing_support::ChildOptions options;
  options.in = options.out = options.err = testing_support::Stream::null();
  options.env = {"DISPLAY=" + display, "LIBGL_ALWAYS_SOFTWARE=1", "KITTY_DISABLE_WAYLAND=1"};
  options.grouping = testing_support::Grouping::group;
  options.term_grace = 2s;
  const testing_support::ChildProcess kitty(
      {"kitty", "--config", "NONE", "--class", "velqtest", "--dump-bytes", dump, "-o", "initial_window_width=100c",
       "-o", "initial_window_height=30c", "-o", "remember_window_size=no", "sh", script.path("run.sh")},
      options);
  ASSERT_TRUE(script.wait_for("pid", 60s)) << "kitty did not start the session";
  const std::string x = "DISPLAY=" + display + " xdotool ";
  const std::string window = testing_support::command_output(x + "search --sync --class velqtest | head -1");
  ASSERT_FALSE(window.empty());
  testing_support::command_output(x + "windowfocus --sync " + window + " 2>/dev/null");
  std::this_thread::sleep_for(1500ms);

  auto key = [&](const char* name) {
    testing_support::command_output(x + "key " + name);
    std::this_thread::sleep_for(700ms);
  };
  key("Down");
  key("Return");
  key("Escape");
  EXPECT_TRUE(script.program_running()) << "Enter opened a picture, so the first Esc only closed it";
  key("Escape");

  ASSERT_TRUE(script.wait_for("status", 20s)) << "the program did not end";
  EXPECT_EQ(script.read("status"), "18\n");
  EXPECT_EQ(script.read("out"), "velquorinth 1997\n\n");
  EXPECT_EQ(script.read("before"), script.read("after"));
  const std::string bytes = script.read("bytes");
  const std::size_t push = bytes.find("\x1b[>11u");
  EXPECT_NE(push, std::string::npos) << "kitty answered the query, so the flags are pushed";
  EXPECT_NE(bytes.find("\x1b[<u", push), std::string::npos) << "and popped at the end";
}

}  // namespace
