// libFuzzer target: any bytes, at any pace, through the terminal input decoder.
#include <cstdio>
#include <cstdlib>

#include "fuzz/terminal/decoder_property.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = velq_fuzz::run_decoder({data, size}).broken;
  if (!broken.empty()) {
    std::fprintf(stderr, "decoder rule broken: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
