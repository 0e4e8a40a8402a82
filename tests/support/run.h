// Programs run to their end: exit status and what they wrote.
#pragma once
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace testing_support {

struct RunResult {
  int status = -1;       // the exit status, or 128 + the signal that ended it
  std::string out, err;  // what came on standard output and error, where those were pipes
};

// Standard input from /dev/null, standard output and error captured.
ChildOptions captured();

// Runs argv to its end, reading every stream of the options that is a pipe meanwhile; throws
// when it cannot be started.
RunResult run(const std::vector<std::string>& argv, const ChildOptions& options = captured());

// A shell command line's standard output; its input and error are the test's.
std::string command_output(const std::string& command_line);

}  // namespace testing_support
