#include "host/web/page_bridge.h"

#include <emscripten.h>

// Module.velqPage is the object the page hands to the module when it makes it.

EM_JS(void, velq_page_show, (const std::uint32_t* rgba, int x, int y, int w, int h, double frame),
      { Module.velqPage.show(HEAPU8.buffer, rgba, x, y, w, h, frame); });

// An import that suspends the program (Asyncify) until the page resolves the promise.
EM_ASYNC_JS(void, velq_page_sleep, (double ms),
            { await new Promise(function(wake) { Module.velqPage.sleep(ms, wake); }); });

EM_JS(int, velq_page_hidden, (), { return Module.velqPage.hidden() ? 1 : 0; });

EM_JS(void, velq_page_ended, (int status), { Module.velqPage.ended(status); });

namespace host::web {

void page_show(const std::uint32_t* rgba, int x, int y, int w, int h, std::uint64_t frame) {
  velq_page_show(rgba, x, y, w, h, static_cast<double>(frame));
}
void page_sleep(double ms) { velq_page_sleep(ms); }
bool page_hidden() { return velq_page_hidden() != 0; }
void page_ended(int status) { velq_page_ended(status); }

}  // namespace host::web
