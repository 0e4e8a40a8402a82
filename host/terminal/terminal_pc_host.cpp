#include "host/terminal/terminal_pc_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace host::terminal {

TerminalPcHost::TerminalPcHost(Tty& tty, SignalPipe& signals, ColourMode mode)
    : tty_(tty), signals_(signals), encoder_(mode) {
  const auto [columns, rows] = tty_.size();
  encoder_.resize(columns, rows);
  out_.reserve(64 * 1024);
}

void TerminalPcHost::present(const pc::Frame& frame) {
  vga_ = frame.vga;
  frame_ = frame.number;
  draw();
}

void TerminalPcHost::draw() {
  if (vga_ == nullptr || terminal_gone_) return;
  if (redraw_) {
    const auto [columns, rows] = tty_.size();
    encoder_.resize(columns, rows);
    encoder_.invalidate();
    redraw_ = false;
  }
  out_.clear();
  if (!encoder_.encode(pc::Frame{frame_, vga_}, out_)) return;
  if (!tty_.write_all(out_)) {
    terminal_gone_ = true;  // the terminal went away: nothing more is written to it
    end_from_outside();
    return;
  }
}

void TerminalPcHost::end_from_outside() {
  if (shutdown_.active()) return;
  shutdown_.start(std::chrono::steady_clock::now());
}

void TerminalPcHost::handle_signals() {
  const PendingSignals s = signals_.take();
  if (s.continued) {
    tty_.reenter();
    redraw_ = true;
  }
  if (s.resized) redraw_ = true;
  if (redraw_) draw();
  if (s.end_requested) end_from_outside();
}

void TerminalPcHost::read_terminal(std::vector<std::uint8_t>& bytes) {
  std::uint8_t buf[4096];
  const ssize_t n = ::read(tty_.fd(), buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    terminal_gone_ = true;  // hang-up: nothing more comes, and nothing can be shown
    end_from_outside();
    return;
  }
  decoded_.clear();
  decoder_.feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)),
                std::chrono::steady_clock::now(), decoded_);
  if (decoder_.probe() == InputDecoder::Probe::Supported && !flags_pushed_) {
    flags_pushed_ = true;
    tty_.push_keyboard_flags();
    decoder_.set_releases_reported(true);
  }
  // Once the program is being ended, only the shut-down's keys count.
  if (!shutdown_.active()) bytes.insert(bytes.end(), decoded_.begin(), decoded_.end());
}

void TerminalPcHost::wait(std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& bytes) {
  using clock = std::chrono::steady_clock;
  const std::size_t before = bytes.size();
  bool polled = false;
  for (;;) {
    if (shutdown_.overdue(clock::now())) {
      tty_.restore();
      std::fputs("velquorinth: the program did not end when asked; stopping it\n", stderr);
      std::fflush(stdout);
      std::_Exit(1);
    }
    if (shutdown_.active()) {
      decoded_.clear();
      decoder_.release_all(decoded_);
      bytes.insert(bytes.end(), decoded_.begin(), decoded_.end());
      if (const auto b = shutdown_.due(clock::now())) bytes.push_back(*b);
    }
    const clock::time_point now = clock::now();
    decoded_.clear();
    decoder_.expire(now, decoded_);
    if (!shutdown_.active()) bytes.insert(bytes.end(), decoded_.begin(), decoded_.end());
    if (bytes.size() != before) return;
    if (polled && now >= deadline) return;

    clock::time_point until = deadline;
    if (const auto d = decoder_.deadline()) until = std::min(until, *d);
    if (const auto d = shutdown_.deadline()) until = std::min(until, *d);
    const auto left = std::max(clock::duration::zero(), until - now);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<std::time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};

    pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {terminal_gone_ ? -1 : tty_.fd(), POLLIN, 0}};
    // No deadline at all while the screen cannot change before a key: sleep until input.
    const int r = ::ppoll(fds, 2, until == clock::time_point::max() ? nullptr : &timeout, nullptr);
    polled = true;
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) handle_signals();
    if ((fds[1].revents & POLLIN) != 0) {
      read_terminal(bytes);
    } else if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      terminal_gone_ = true;
      end_from_outside();
    }
  }
}

}  // namespace host::terminal
