// velquorinth in a web page: the program on an emulated PC whose host is the page. The page
// calls the exported functions below for its events while the program sleeps in a wait.
#include <emscripten.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/key_script.h"
#include "host/common/realtime_run.h"
#include "host/common/show_script.h"
#include "host/web/page_bridge.h"
#include "host/web/web_host.h"
#include "pc/emulated_pc.h"

namespace {

host::web::WebHost* running = nullptr;
// Where the page writes a key's KeyboardEvent.code, NUL-terminated, before velq_key. (The
// page's calls come while the program sleeps, so they take nothing from its stack.)
std::array<char, 32> key_code{};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* velq_key_code() { return key_code.data(); }

// The key in velq_key_code() went down (or repeated) or up; returns 1 when the pack reads it.
EMSCRIPTEN_KEEPALIVE int velq_key(int down, int repeat) {
  const std::string_view code(key_code.data(), strnlen(key_code.data(), key_code.size()));
  return running != nullptr && running->key(code, down != 0, repeat != 0) ? 1 : 0;
}

// The wheel turned by `notches`, positive towards the user.
EMSCRIPTEN_KEEPALIVE void velq_wheel(double notches) {
  if (running != nullptr) running->wheel(notches);
}

// A display refresh while display-paced; returns 1 while the program waits for time.
EMSCRIPTEN_KEEPALIVE int velq_refresh() { return running != nullptr && running->refresh() ? 1 : 0; }

// Focus lost: every held key is let go.
EMSCRIPTEN_KEEPALIVE void velq_release_all() {
  if (running != nullptr) running->release_all();
}

EMSCRIPTEN_KEEPALIVE void velq_set_hidden(int hidden) {
  if (running != nullptr) running->set_hidden(hidden != 0);
}

}  // extern "C"

namespace {

// velquorinth.html#show: the pack's own show. Each loop is a fresh instance of the module, which
// the page makes when the host asks for it: a fresh PC and the program loaded anew.
std::optional<std::vector<host::KeyEvent>> show_script() {
  if (!host::web::page_wants_show()) return std::nullopt;
  std::string error;
  return host::parse_key_script(host::SHOW_SCRIPT, error);
}

}  // namespace

int main() {
  host::web::WebHost web(show_script());
  web.set_display_paced(host::web::page_display_paced());
  running = &web;
  const int status = host::run_realtime(web, [&](const pc::EmulatedPc& machine) {
    // The screen as the program left it, as the display shows it at the next retrace.
    web.present(pc::Frame{machine.frame() + 1, &machine.vga()});
  });
  running = nullptr;
  std::fflush(stdout);
  host::web::page_ended(status);
  return status;
}
