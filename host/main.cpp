// velquorinth: opens a window where there is a display, else draws on the terminal.
// VELQUORINTH_HOST=window|terminal forces one. The program itself reads no arguments; the
// options are the host's own.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/export.h"
#include "host/command_line.h"
#include "host/common/display.h"
#include "host/common/key_script.h"
#include "host/common/quote.h"
#include "host/common/realtime_run.h"
#include "host/common/show_script.h"
#include "host/common/standard_fds.h"
#include "host/screen/click_target.h"
#include "host/screen/shown_picture.h"
#include "host/terminal/terminal_host.h"
#include "host/window_loader.h"

namespace {

// What was written to standard output is out; when it cannot be, that is said in one line.
// (A flush that failed before this one, the export's own, left its reason in errno.)
int flushed(int status) {
  int error = errno;
  if (std::fflush(stdout) != 0) {
    error = errno;
  } else if (std::ferror(stdout) == 0) {
    return status;
  }
  std::fprintf(stderr, "velquorinth: cannot write to standard output: %s\n", std::strerror(error));
  return 1;
}

int usage_error(const std::string& message) {
  std::fprintf(stderr, "velquorinth: %s\n", message.c_str());
  return 2;
}

// The show's key script, or a message saying why it cannot be played.
std::optional<std::vector<host::KeyEvent>> read_show(const std::string& path, std::string& error) {
  auto events = host::load_key_script(path, error);
  if (!events) return std::nullopt;
  if (events->empty()) {
    error = host::quoted(path) + ": the script holds no keys to play";
    return std::nullopt;
  }
  return events;
}

int show_pack(const host::RunOptions& options) {
  const char* forced = std::getenv("VELQUORINTH_HOST");
  const std::string_view choice = forced != nullptr ? forced : "";
  if (!choice.empty() && choice != "window" && choice != "terminal") {
    std::fprintf(stderr, "velquorinth: VELQUORINTH_HOST must be window or terminal, not %s\n",
                 host::quoted(choice).c_str());
    return 1;
  }
  if (choice == "window") {
    const host::WindowModule window;
    if (!window.loaded()) {
      std::fprintf(stderr, "velquorinth: VELQUORINTH_HOST=window, but the window host cannot be loaded: %s\n",
                   window.error().c_str());
      return 1;
    }
    std::string why;
    if (!window.display_available(why)) {
      std::fprintf(stderr, "velquorinth: VELQUORINTH_HOST=window, but %s\n", why.c_str());
      return 1;
    }
    return window.run(&host::run_realtime, options);
  }
  if (choice.empty() && host::display_named()) {  // a display is worth trying only where one is named
    const host::WindowModule window;
    std::string why;
    if (window.display_available(why)) return window.run(&host::run_realtime, options);
    // A display was named but cannot be used: say so before the terminal takes over, or, with
    // no terminal either, say why the display failed rather than that there was none.
    if (host::terminal::terminal_available()) {
      std::fprintf(stderr, "velquorinth: %s; drawing on the terminal\n", why.c_str());
      return host::terminal::run(options);
    }
    std::fprintf(stderr, "velquorinth: %s, and there is no terminal (/dev/tty) to draw on instead\n",
                 why.c_str());
    return 1;
  }
  if (host::terminal::terminal_available()) return host::terminal::run(options);
  if (choice == "terminal") {
    std::fputs("velquorinth: VELQUORINTH_HOST=terminal, but there is no terminal (/dev/tty)\n", stderr);
  } else {
    std::fputs("velquorinth: no display and no terminal to show the pack on\n", stderr);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  host::hold_standard_fds();
  std::string error;
  const auto command = host::parse_command_line(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!command) return usage_error(error);
  if (command->help) {
    std::fputs(host::USAGE, stdout);
    return flushed(0);
  }
  if (command->version) {
    std::fputs("velquorinth " VELQ_VERSION "\n", stdout);
    return flushed(0);
  }
  // The export lists the files it wrote on standard output.
  if (command->export_dir) return flushed(capture::export_command(*command->export_dir));
  host::RunOptions options;
  options.click_counts = &host::screen::click_counts;
  options.screen_name = &host::screen::shown_name;
  if (command->play) {
    options.show = read_show(*command->play, error);
    if (!options.show) return usage_error(error);
  }
  if (command->show) {
    options.show = host::parse_key_script(host::SHOW_SCRIPT, error);
    if (!options.show) return usage_error("the built-in show: " + error);  // a test keeps it from happening
  }
  return show_pack(options);
}
