// SDL scancodes to the bytes a PC keyboard sends in scan code set 1, through the hosts' one key
// table (SDL scancodes are USB HID usages).
#pragma once
#include <SDL_scancode.h>

#include "host/common/key_table.h"

namespace host::window {

using host::ScanBytes;

// The PC key an SDL scancode stands for, or null for a key a PC keyboard does not have.
const Key* pc_key(SDL_Scancode scancode);

// Make bytes for a press (also each repeat), break bytes for a release. Keys a PC keyboard does not
// have give no bytes; Pause gives its whole sequence on press and nothing on release.
ScanBytes set1_bytes(SDL_Scancode scancode, bool pressed);

}  // namespace host::window
