// velquorinth in tmux, driven with send-keys (no key releases there: the fallback path), its
// screen read with capture-pane -e through a terminal emulator.
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "app/menu_entries.h"
#include "tests/host/terminal/session_script.h"
#include "tests/host/terminal/vterm_screen.h"
#include "tests/support/path_lookup.h"
#include "tests/support/run.h"

namespace {

using namespace std::chrono_literals;

class Tmux {
 public:
  Tmux() : socket_("velq-test-" + std::to_string(::getpid())) {}
  ~Tmux() { run("kill-server"); }
  std::string run(const std::string& args) {
    return testing_support::command_output("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  // The pane as a terminal emulator shows the captured lines with their colours.
  velq_test::VtermScreen capture() {
    const std::string text = run("capture-pane -p -e -t velq");
    velq_test::VtermScreen s(30, 100);
    // Each captured line placed at its row: a line feed after the last would scroll.
    std::size_t start = 0;
    for (int row = 0; start < text.size() && row < 30; ++row) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      s.feed("\x1b[0m\x1b[" + std::to_string(row + 1) + ";1H");
      s.feed(std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
    return s;
  }

 private:
  std::string socket_;
};

std::uint32_t label_fg(const velq_test::VtermScreen& s, int entry) {
  // 100x30: the screen starts at column 10, row 2.
  return s.cell(2 + menu_entries[entry].row, 10 + menu_entries[entry].column).fg;
}

TEST(TmuxSession, MenuPictureBackAndOutWithTheTerminalRestored) {
  if (!testing_support::have_tool("tmux")) GTEST_SKIP() << "tmux is not installed";
  velq_test::SessionScript script;
  Tmux tmux;
  tmux.run("new-session -d -s velq -x 100 -y 30 'sh " + script.path("run.sh") + "'");
  ASSERT_TRUE(script.wait_for("pid", 10s));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(label_fg(tmux.capture(), 0), 0x000000u) << "entry 0 selected";

  tmux.run("send-keys -t velq Down");
  std::this_thread::sleep_for(400ms);
  const auto menu = tmux.capture();
  const int down = menu_entries[0].down;
  EXPECT_EQ(label_fg(menu, down), 0x000000u) << "the highlight moved down";
  EXPECT_NE(label_fg(menu, 0), 0x000000u);

  tmux.run("send-keys -t velq Enter");
  std::this_thread::sleep_for(500ms);
  tmux.run("send-keys -t velq Escape");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(script.program_running()) << "the first Esc closes the picture only";
  EXPECT_EQ(label_fg(tmux.capture(), down), 0x000000u) << "back on the menu";
  tmux.run("send-keys -t velq Escape");

  ASSERT_TRUE(script.wait_for("status", 10s)) << "the program did not end";
  EXPECT_EQ(script.read("status"), "18\n");
  EXPECT_EQ(script.read("out"), "velquorinth 1997\n\n");
  EXPECT_EQ(script.read("before"), script.read("after"));
  EXPECT_FALSE(script.read("before").empty());
}

}  // namespace
