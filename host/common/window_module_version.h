// The mark a window module carries so velquorinth can tell, before loading it, that it is its
// own: a section of this name holding this text, NUL-terminated. VELQ_VERSION is the project's.
#pragma once

#define VELQ_WINDOW_MODULE_SECTION "velquorinth_window_version"
#define VELQ_WINDOW_MODULE_VERSION "velquorinth window module " VELQ_VERSION
