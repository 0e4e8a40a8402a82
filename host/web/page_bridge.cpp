#include "host/web/page_bridge.h"

#include <emscripten.h>

// Module.velqPage is the object the page hands to the module when it makes it.

// The bodies are the page's JavaScript, kept as written.
// clang-format off
EM_JS(void, velq_page_show, (const std::uint32_t* rgba, int x, int y, int w, int h, double frame),
      { Module.velqPage.show(HEAPU8.buffer, rgba, x, y, w, h, frame); });

// An import that suspends the program (Asyncify) until the page resolves the promise.
EM_ASYNC_JS(void, velq_page_sleep, (double ms),
            { await new Promise(function(wake) { Module.velqPage.sleep(ms, wake); }); });

EM_JS(int, velq_page_hidden, (), { return Module.velqPage.hidden() ? 1 : 0; });

EM_JS(void, velq_page_ended, (int status), { Module.velqPage.ended(status); });

EM_JS(int, velq_page_display_paced, (), { return Module.velqPage.displayPaced ? 1 : 0; });

// Strings go as UTF-8 bytes and their lengths; the page decodes them.
EM_JS(void, velq_page_screen,
      (const char* text, int text_len, const char* name, int name_len, int menu, int row, int column, int width,
       const char* lit, int lit_len),
      {
        var d = new TextDecoder();
        var s = function(p, n) { return d.decode(HEAPU8.slice(p, p + n)); };
        Module.velqPage.screen({
          text : s(text, text_len),
          picture : name_len > 0 ? s(name, name_len) : null,
          menu : menu != 0,
          highlight : width > 0 ? {row : row, column : column, width : width, text : s(lit, lit_len)} : null
        });
      });
// Show mode, kept apart from the page's script: the address, the document's title, and the
// screen kept awake while the show plays.
// (One line each, and no backslashes: the bodies reach the page as they are written.)
EM_JS(int, velq_page_wants_show, (), { return location.hash.slice(1).split('&').indexOf('show') >= 0 ? 1 : 0; });
EM_JS(void, velq_page_show_title, (int playing), {
  if (Module.velqTitle === undefined) Module.velqTitle = document.title; var dot = ' ' + String.fromCharCode(183) + ' '; document.title = playing ? Module.velqTitle + dot + 'Show' + dot + 'any key takes over' : Module.velqTitle; if (window.velquorinth && window.velquorinth.keepAwake) window.velquorinth.keepAwake(playing != 0); });
EM_JS(void, velq_page_show_again, (), { Module.velqPage.again(); });
EM_ASYNC_JS(void, velq_page_park, (), { await new Promise(function() {}); });
// clang-format on

namespace host::web {

void page_show(const std::uint32_t* rgba, int x, int y, int w, int h, std::uint64_t frame) {
  velq_page_show(rgba, x, y, w, h, static_cast<double>(frame));
}
void page_sleep(double ms) { velq_page_sleep(ms); }
bool page_hidden() { return velq_page_hidden() != 0; }
void page_ended(int status) { velq_page_ended(status); }
bool page_display_paced() { return velq_page_display_paced() != 0; }

void page_screen(const ScreenNews& news) {
  const std::string name = news.picture ? news.picture->name() : std::string();
  const screen::Highlight lit = news.highlight.value_or(screen::Highlight{});
  velq_page_screen(news.text.data(), static_cast<int>(news.text.size()), name.data(),
                   static_cast<int>(name.size()), news.picture && news.picture->menu ? 1 : 0, lit.row,
                   lit.column, lit.width, lit.text.data(), static_cast<int>(lit.text.size()));
}

bool page_wants_show() { return velq_page_wants_show() != 0; }
void page_show_title(bool playing) { velq_page_show_title(playing ? 1 : 0); }
void page_show_again() {
  velq_page_show_again();
  for (;;) velq_page_park();
}

}  // namespace host::web
