// What the user asked of a live run, handed from the command line to the host that shows it.
#pragma once
#include <optional>
#include <vector>

#include "host/common/key_script.h"

namespace host {

struct RunOptions {
  // Show mode (--play SCRIPT): the key script the host plays, looping, until the user presses
  // a key.
  std::optional<std::vector<KeyEvent>> show;
};

}  // namespace host
