// kitty of 100x30 cells on its own Xvfb, running velquorinth in a session script, with keys
// from xdotool: what it was sent (kitty --dump-bytes) and what its window shows.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/host/terminal/menu_highlight.h"
#include "tests/host/terminal/sequence_count.h"
#include "tests/host/terminal/session_script.h"
#include "tests/host/terminal/vterm_screen.h"
#include "tests/support/child_process.h"
#include "tests/support/path_lookup.h"
#include "tests/support/run.h"
#include "tests/support/xvfb.h"

namespace velq_test {

using namespace std::chrono_literals;

// kitty of 100x30 cells on its own Xvfb, running the session script, focused for xdotool.
class KittySession {
 public:
  explicit KittySession(const std::string& extra_env = "") : script(extra_env) {}
  // Empty when all is well, else why the session cannot run (a tool missing: the test skips).
  std::string missing() const {
    for (const char* tool : {"kitty", "Xvfb", "xdotool"}) {
      if (!testing_support::have_tool(tool)) return std::string(tool) + " is not installed";
    }
    return {};
  }
  void start() {
    xvfb_.emplace("1280x800x24", 10s);
    display_ = xvfb_->display();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start: " << xvfb_->error();
    // kitty and what it starts, in a group of their own: asked to end with SIGTERM, killed after 2 s.
    testing_support::ChildOptions options;
    options.in = options.out = options.err = testing_support::Stream::null();
    options.env = {"DISPLAY=" + display_, "LIBGL_ALWAYS_SOFTWARE=1", "KITTY_DISABLE_WAYLAND=1"};
    options.grouping = testing_support::Grouping::group;
    options.term_grace = 2s;
    kitty_.emplace(
        std::vector<std::string>{"kitty", "--config", "NONE", "--class", "velqtest", "--dump-bytes", dump(),
                                 "-o", "initial_window_width=100c", "-o", "initial_window_height=30c", "-o",
                                 "remember_window_size=no", "sh", script.path("run.sh")},
        options);
    ASSERT_TRUE(script.wait_for("pid", 60s)) << "kitty did not start the session";
    window_ = testing_support::command_output(xdotool() + "search --sync --class velqtest | head -1");
    while (!window_.empty() && (window_.back() == '\n' || window_.back() == ' ')) window_.pop_back();
    ASSERT_FALSE(window_.empty());
    testing_support::command_output(xdotool() + "windowfocus --sync " + window_ + " 2>/dev/null");
    std::this_thread::sleep_for(1500ms);
  }
  void key(const char* name) {
    testing_support::command_output(xdotool() + "key " + name);
    std::this_thread::sleep_for(700ms);
  }
  void signal(int sig) {
    ::kill(std::stoi(script.read("pid")), sig);
    std::this_thread::sleep_for(300ms);
  }
  // kitty's window as X shows it, as a PNG file at `path`.
  bool screenshot(const std::string& path) const {
    return testing_support::run({"import", "-display", display_, "-window", window_, path}).status == 0;
  }
  // The window's size in pixels.
  std::pair<int, int> window_size() const {
    const std::string g = testing_support::command_output(xdotool() + "getwindowgeometry " + window_);
    const std::size_t at = g.find("Geometry: ");
    if (at == std::string::npos) return {0, 0};
    int w = 0, h = 0;
    std::sscanf(g.c_str() + at + 10, "%dx%d", &w, &h);
    return {w, h};
  }
  // Makes the window `width` x `height` pixels.
  void resize(int width, int height) {
    testing_support::command_output(xdotool() + "windowsize --sync " + window_ + " " + std::to_string(width) +
                                    " " + std::to_string(height));
    std::this_thread::sleep_for(1500ms);
  }
  // What kitty was sent so far, and the screen it makes.
  std::string bytes() const { return script.read("bytes"); }
  std::string highlighted() const {
    VtermScreen s(30, 100);
    s.feed(bytes());
    return highlighted_label(s);
  }
  void expect_clean_end() {
    velq_test::expect_clean_end(script, 20s);
    if (testing::Test::HasFatalFailure()) return;  // the program did not end
    const std::string b = bytes();
    EXPECT_EQ(count(b, "\x1b[>11u"), 1u) << "kitty answered the query, so the flags are pushed once";
    EXPECT_EQ(count(b, "\x1b[<u"), 1u) << "and popped once";
    EXPECT_EQ(count(b, "\x1b[22;2t"), count(b, "\x1b[23;2t")) << "the title pushed as often as popped";
  }

  SessionScript script;

 private:
  std::string dump() const { return script.path("bytes"); }
  std::string xdotool() const { return "DISPLAY=" + display_ + " xdotool "; }

  std::optional<testing_support::Xvfb> xvfb_;
  std::optional<testing_support::ChildProcess> kitty_;  // ended before the X server
  std::string display_;
  std::string window_;
};

}  // namespace velq_test
