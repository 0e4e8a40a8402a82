// The hosts quote what a user gave them as text/quote.h does.
#pragma once
#include "text/quote.h"

namespace host {

using text::quoted;

}  // namespace host
