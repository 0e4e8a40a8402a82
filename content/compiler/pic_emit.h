// The generated C++ file: the picture blocks as one constant-initialised object.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "machine/types.h"

namespace pic {

// `pictures` holds the cells of the thirteen pictures in the stored order.
std::string emit_cpp(std::span<const std::vector<TextCell>> pictures);

}  // namespace pic
