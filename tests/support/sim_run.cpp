/*
 * Gives each simulator run a temporary directory for its key script, trace and dumps. run()
 * returns only once the process has ended, so the files are complete when they are parsed into the
 * result; the directory is removed last.
 */
#include "tests/support/sim_run.h"

#include <filesystem>
#include <sstream>

#include "tests/support/run.h"

namespace testing_support {

namespace {

std::vector<TraceLine> parse_trace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    TraceLine t;
    words >> t.frame >> t.kind;
    // Skips the gap after the kind but keeps later spaces: "12 out a b" gives frame 12, kind "out"
    // and text "a b".
    std::getline(words >> std::ws, t.text);
    lines.push_back(std::move(t));
  }
  return lines;
}

}  // namespace

SimResult run_sim(const SimRun& sim) {
  const std::string dir = temp_dir();
  std::vector<std::string> argv{VELQ_SIM_PATH};
  if (!sim.keys.empty()) {
    write_file(dir + "/keys", sim.keys);
    argv.insert(argv.end(), {"--keys", dir + "/keys"});
  }
  if (sim.trace) argv.insert(argv.end(), {"--trace", dir + "/trace"});
  // Frame 5 becomes "5:DIR/dump5", the name read back below.
  for (auto f : sim.dumps)
    argv.insert(argv.end(), {"--dump", std::to_string(f) + ":" + dir + "/dump" + std::to_string(f)});
  argv.insert(argv.end(), sim.extra.begin(), sim.extra.end());

  ChildOptions options = captured();
  // run() collects only from pipes, so r.out stays empty here.
  if (!sim.stdout_path.empty()) options.out = Stream::file(sim.stdout_path);
  const RunResult ran = run(argv, options);
  SimResult r;
  r.status = ran.status;
  r.out = ran.out;
  r.err = ran.err;
  if (sim.trace) r.trace = parse_trace(read_file(dir + "/trace"));
  for (auto f : sim.dumps) {
    const std::string bytes = read_file(dir + "/dump" + std::to_string(f));
    // Two bytes make a cell, low byte first: 41 07 becomes 0x0741. A missing dump gives an empty
    // vector under its frame.
    std::vector<std::uint16_t> cells(bytes.size() / 2);
    for (std::size_t i = 0; i < cells.size(); ++i)
      cells[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    r.dumps[f] = std::move(cells);
  }
  std::filesystem::remove_all(dir);
  return r;
}

SimResult run_sim_args(const std::vector<std::string>& args) {
  SimRun run;
  // Tracing is on by default and would add --trace to the caller's arguments.
  run.trace = false;
  run.extra = args;
  return run_sim(run);
}

}  // namespace testing_support
