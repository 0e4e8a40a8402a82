// A machine made current for one test, with its trace captured in memory.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "pc/emulated_pc.h"

class TracedMachine {
 public:
  explicit TracedMachine(const pc::PcConfig& config = {}) : machine_(config), scope_(machine_) {
    stream_ = open_memstream(&buffer_, &size_);
    machine_.set_trace(stream_);
  }
  ~TracedMachine() {
    machine_.set_trace(nullptr);
    std::fclose(stream_);
    std::free(buffer_);
  }
  TracedMachine(const TracedMachine&) = delete;
  TracedMachine& operator=(const TracedMachine&) = delete;

  pc::EmulatedPc& operator*() { return machine_; }
  pc::EmulatedPc* operator->() { return &machine_; }

  // The trace lines since the last call, without their frame numbers.
  std::vector<std::string> take() {
    std::fflush(stream_);
    std::vector<std::string> lines;
    std::istringstream in(std::string(buffer_, size_).substr(consumed_));
    consumed_ = size_;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
  }

 private:
  pc::EmulatedPc machine_;
  pc::PcScope scope_;
  char* buffer_ = nullptr;
  std::size_t size_ = 0, consumed_ = 0;
  std::FILE* stream_ = nullptr;
};
