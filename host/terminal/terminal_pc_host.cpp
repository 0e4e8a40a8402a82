#include "host/terminal/terminal_pc_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include "host/common/frame_time.h"
#include "host/common/poll_sleep.h"
#include "host/common/title.h"
#include "host/common/title_hint.h"
#include "host/screen/shown_picture.h"

namespace host::terminal {

namespace {

// The Esc key's make code, not as the second byte of an E0 pair.
bool has_esc_press(const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0x01 && (i == 0 || bytes[i - 1] != 0xE0)) return true;
  }
  return false;
}

}  // namespace

std::string title_for(ScreenEncoder::Fit fit) {
  std::string title = TITLE_HINT;
  if (fit == ScreenEncoder::Fit::LastRowHidden) title += " \xC2\xB7 Zeile 25 ausgeblendet";
  return title;
}

TerminalPcHost::TerminalPcHost(Tty& tty, const Wakeup& signals, ColourMode mode,
                               std::optional<std::vector<KeyEvent>> show)
    : tty_(tty), signals_(signals), encoder_(mode) {
  if (show) show_.emplace(std::move(*show));
  const auto [columns, rows] = tty_.size();
  encoder_.resize(columns, rows);
  tty_.set_title(title_for(encoder_.fit()));
  out_.reserve(64 * 1024);
}

void TerminalPcHost::present(const pc::Frame& frame) {
  vga_ = frame.vga;
  frame_ = frame.number;
  drawn_ = false;  // drawn when the PC next waits: once for frames computed at once
  if (frame.number == 0) text_changed_at_ = 0;  // the program started (again: a show's loop)
  if (std::memcmp(text_.data(), frame.vga->text.data(), sizeof text_) != 0) {
    std::memcpy(text_.data(), frame.vga->text.data(), sizeof text_);
    text_changed_at_ = frame.number;
    std::array<char, 128> name{};
    const std::string shown(name.data(), screen::shown_name(*frame.vga, name.data(), name.size()));
    if (shown != shown_name_) {
      shown_name_ = shown;
      retitle_ = true;
    }
  }
  // The show's frame 0 is the program's start, which frame 0 is presented at.
  if (frame.number == 0 && show_) show_->start(Clock::now());
  if (show_ && show_->playing() != show_titled_) show_title();
}

void TerminalPcHost::draw() {
  drawn_ = true;
  if (vga_ == nullptr || terminal_gone_) return;
  if (redraw_) {
    const auto [columns, rows] = tty_.size();
    encoder_.resize(columns, rows);
    encoder_.invalidate();
    if (pixels_) {
      const auto [cell_width, cell_height] = cell_pixels();
      if (cell_width > 0 && cell_height > 0) pixels_->resize(cell_width, cell_height);
      pixels_->invalidate();
    }
    show_title();
    redraw_ = false;
  }
  if (retitle_) show_title();
  out_.clear();
  const pc::Frame frame{frame_, vga_};
  encoder_.encode(frame, out_);
  // The picture over the text, where it fits; the text under it stays for copying and reading.
  if (pixels_ && encoder_.fit() != ScreenEncoder::Fit::TooSmall) {
    const auto [column, row] = encoder_.origin();
    if (sixel_)
      pixels_->update_sixel(frame, column, row, encoder_.written(), encoder_.terminal_rows(), out_);
    else
      pixels_->update(frame, column, row, out_);
  }
  if (out_.empty()) return;
  if (!tty_.write_all(out_)) {
    terminal_gone_ = true;  // the terminal went away: nothing more is written to it
    end_from_outside();
  }
}

// The text has stood still for a few frames (only colours, or nothing, change) and no key's
// effect is on its way.
bool TerminalPcHost::paced() const {
  return frame_ - text_changed_at_ >= STILL_TEXT_FRAMES && frame_ >= unpaced_until_;
}

void TerminalPcHost::show_title() {
  retitle_ = false;
  const std::string named = shown_name_.empty() ? "" : shown_name_ + " \xC2\xB7 ";
  const bool show = show_ && show_->playing();
  show_titled_ = show;
  if (message_until_) {
    tty_.set_title(named + "velquorinth 1997 \xC2\xB7 " + message_);
  } else if (show) {
    tty_.set_title(named + std::string("velquorinth 1997 \xC2\xB7 ") + TITLE_SHOW);
  } else {
    tty_.set_title(named + title_for(encoder_.fit()));
  }
}

void TerminalPcHost::screenshot() {
  if (vga_ == nullptr) return;
  message_ = screenshots_.take(pc::Frame{frame_, vga_});
  message_until_ = Clock::now() + TITLE_MESSAGE_TIME;
  show_title();
}

// One cell in pixels: as the terminal answered, else the text area (its answer, or the
// kernel's) over the cells; (0, 0) when nothing tells.
std::pair<int, int> TerminalPcHost::cell_pixels() const {
  const GraphicsAnswers& a = decoder_.graphics();
  if (a.cell_width > 0 && a.cell_height > 0) return {a.cell_width, a.cell_height};
  const auto [columns, rows] = tty_.size();
  if (columns <= 0 || rows <= 0) return {0, 0};
  auto [width, height] = decoder_.text_area_pixels();
  if (width <= 0 || height <= 0) std::tie(width, height) = tty_.pixel_size();
  return {width / columns, height / rows};
}

// The terminal has answered the probe: pixels where it said it shows them and nothing says
// otherwise. Only a mode asked for by name explains why it is not used.
void TerminalPcHost::choose_pixels() {
  pixels_chosen_ = true;
  const char* asked = std::getenv("VELQUORINTH_TERMINAL");
  GraphicsAnswers answers = decoder_.graphics();
  std::tie(answers.cell_width, answers.cell_height) = cell_pixels();
  std::string error;
  std::optional<ModeChoice> choice;
  if (Clock::now() - started_ > GRAPHICS_PATIENCE) {
    choice = ModeChoice{};
    if (asked && std::string_view(asked) != "text")
      choice->note = "no pixels: the terminal answered too late";
  } else {
    choice = choose_pixel_mode(asked, std::getenv("TMUX") != nullptr, answers, error);
  }
  if (!choice) choice = ModeChoice{PixelMode::Text, error};
  if (choice->mode != PixelMode::Text) {
    // Sixel pictures go with the text under them, which the restore's screen switch takes away.
    sixel_ = choice->mode == PixelMode::Sixel;
    tty_.remove_on_restore(sixel_ ? PixelScreen::sixel_removal() : PixelScreen::removal());
    pixels_.emplace(answers.cell_width, answers.cell_height);
    redraw_ = true;
    draw();
  } else if (!choice->note.empty()) {
    message_ = choice->note;
    message_until_ = Clock::now() + TITLE_MESSAGE_TIME;
    show_title();
  }
}

void TerminalPcHost::end_from_outside() {
  if (shutdown_.active()) return;
  shutdown_.start(Clock::now());
}

[[noreturn]] void TerminalPcHost::give_up() {
  tty_.restore();  // _Exit runs no atexit restore
  EscShutdown::give_up();
}

void TerminalPcHost::suspend() {
  // What is held now is let go: the keys may be anywhere once the pack goes on.
  decoder_.release_all(decoded_);
  tty_.suspend();
}

void TerminalPcHost::handle_signals() {
  const SignalsSeen s = signals_.take();
  if (s.continued) {
    tty_.reenter();
    redraw_ = true;
  }
  if (s.resized) redraw_ = true;
  if (redraw_) draw();
  if (s.end) end_from_outside();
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
  decoder_.feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), Clock::now(), decoded_);
  if (decoder_.probe() == InputDecoder::Probe::Supported) {
    tty_.push_keyboard_flags();  // once
    decoder_.set_releases_reported(true);
  }
  if (!pixels_chosen_ && decoder_.probe() != InputDecoder::Probe::Waiting) choose_pixels();
  if (decoder_.take_interrupt()) end_from_outside();  // Ctrl+C
  if (decoder_.take_suspend()) suspend();             // Ctrl+Z
  if (decoder_.take_screenshot()) screenshot();       // Ctrl+F5
  pass_user_keys(bytes);
}

// The keys the decoder made of the user's typing, in decoded_, to the program.
void TerminalPcHost::pass_user_keys(std::vector<std::uint8_t>& bytes) {
  if (decoded_.empty()) return;
  // Too small to see anything: the message offers Esc to leave, from wherever the program is.
  if (encoder_.fit() == ScreenEncoder::Fit::TooSmall && has_esc_press(decoded_)) end_from_outside();
  // Once the program is being ended, only the shut-down's keys count.
  if (shutdown_.active()) return;
  // The user's first key ends the show: what the script holds is let go, then the key counts.
  if (show_) show_->stop(bytes);
  if (show_titled_) show_title();
  bytes.insert(bytes.end(), decoded_.begin(), decoded_.end());
}

// What is due by `now` without waiting: the shut-down's Esc levels, the decoder's releases,
// the show's keys (once the PC has caught up).
void TerminalPcHost::collect(Clock::time_point now, bool behind, std::vector<std::uint8_t>& bytes) {
  if (message_until_ && now >= *message_until_) {
    message_until_.reset();
    show_title();
  }
  decoded_.clear();
  if (shutdown_.active()) {
    if (show_) show_->stop(bytes);
    decoder_.release_all(decoded_);
    bytes.insert(bytes.end(), decoded_.begin(), decoded_.end());
    if (const auto b = shutdown_.due(now)) bytes.push_back(*b);
    return;
  }
  decoder_.expire(now, decoded_);  // a lone Esc, a key's release
  pass_user_keys(bytes);
  if (!shutdown_.active() && show_ && show_->round_end() && now >= *show_->round_end()) {
    // The round is over: the program runs again from its start, the script from its top.
    show_->rewind();
    restart_ = true;
    return;
  }
  // Past the PC's deadline it catches up first: the show's keys are taken when they reach it.
  if (!shutdown_.active() && show_ && !behind) show_->due_frame(now, bytes);
}

void TerminalPcHost::wait(Clock::time_point deadline, std::vector<std::uint8_t>& bytes) {
  if (!drawn_) draw();
  bool slept = false;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (shutdown_.overdue(now)) give_up();
    collect(now, now >= deadline, pending_);
    if (restart_) {
      pending_.clear();
      return;
    }
    // Past the PC's deadline (a paced sleep, or a late wake-up) the PC catches up first, and
    // gets the keys in its next wait, at the moment they are handed over.
    if (slept && now >= deadline) return;
    if (!pending_.empty()) {
      bytes.insert(bytes.end(), pending_.begin(), pending_.end());
      pending_.clear();
      // A key: what it does is shown frame by frame, and the pace starts afresh after it.
      unpaced_until_ = frame_ + KEY_FRAMES;
      paced_until_ = now;
      return;
    }

    Clock::time_point until = deadline;
    if (deadline != Clock::time_point::max() && paced()) {
      if (paced_until_ <= now) paced_until_ = now + COLOUR_PACE_FRAMES * frame_duration();
      until = std::max(until, paced_until_);
    }
    for (const auto& d : {decoder_.deadline(), shutdown_.deadline(), message_until_,
                          show_ && !shutdown_.active() ? show_->deadline() : std::nullopt,
                          show_ && !shutdown_.active() ? show_->round_end() : std::nullopt}) {
      if (d) until = std::min(until, *d);
    }
    pollfd fds[2] = {{signals_.fd(), POLLIN, 0}, {terminal_gone_ ? -1 : tty_.fd(), POLLIN, 0}};
    // No deadline at all while nothing can change before a key: sleep until input or a signal.
    const int r = sleep_until(fds, until);
    slept = true;
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((fds[0].revents & POLLIN) != 0) handle_signals();
    if ((fds[1].revents & POLLIN) != 0) {
      read_terminal(pending_);
    } else if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      terminal_gone_ = true;
      end_from_outside();
    }
  }
}

}  // namespace host::terminal
