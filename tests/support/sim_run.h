// Runs velquorinth-sim in a fresh process and collects what it leaves: exit status, standard
// output and error, the trace and the text-memory dumps.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace testing_support {

struct TraceLine {
  std::int64_t frame;
  std::string kind;  // in, out, outw, int, exit
  std::string text;  // the rest of the line
};

struct SimResult {
  int status = -1;
  std::string out, err;
  std::vector<TraceLine> trace;
  std::map<std::uint64_t, std::vector<std::uint16_t>> dumps;  // frame -> 2000 cells
};

struct SimRun {
  std::string keys;                  // key script text; empty: no --keys
  std::vector<std::uint64_t> dumps;  // frames to dump
  std::vector<std::string> extra;    // further arguments
  bool trace = true;
  std::string stdout_path;  // redirect standard output here instead of capturing it
};

SimResult run_sim(const SimRun& run);

// Runs the simulator with exactly these arguments (for command-line tests).
SimResult run_sim_args(const std::vector<std::string>& args);

}  // namespace testing_support
