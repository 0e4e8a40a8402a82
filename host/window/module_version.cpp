// The module's version mark (host/common/window_module_version.h), read by velquorinth from the
// file before it loads the module.
#include "host/common/window_module_version.h"

__attribute__((section(VELQ_WINDOW_MODULE_SECTION), used)) static const char version_mark[] =
    VELQ_WINDOW_MODULE_VERSION;
