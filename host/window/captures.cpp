#include "host/window/captures.h"

#include "capture/pictures_folder.h"
#include "capture/screenshot.h"
#include "host/common/title.h"
#include "host/common/title_hint.h"

namespace host::window {

namespace {

std::string folder() { return capture::pictures_folder(capture::FolderEnvironment::of_this_process()); }

}  // namespace

bool Captures::is_capture_key(const SDL_KeyboardEvent& key) {
  return key.keysym.scancode == SDL_SCANCODE_F5 && (key.keysym.mod & KMOD_CTRL) != 0;
}

bool Captures::key(const SDL_KeyboardEvent& key, Time now) {
  if (!is_capture_key(key)) return false;
  if (key.type != SDL_KEYDOWN || key.repeat != 0) return true;
  // Ctrl+Alt+F5 switches to the fifth console on most X servers before a window sees it:
  // Ctrl+Shift+F5 too.
  if ((key.keysym.mod & (KMOD_ALT | KMOD_SHIFT)) != 0) {
    std::string message;
    if (recorder_.recording()) {
      message = recorder_.stop().message;
      say(message, now);
    } else if (recorder_.start(folder(), std::chrono::system_clock::now(),
                               capture::capture_form_of_this_process(), message,
                               capture::recording_file_of_this_process())) {
      failure_said_ = false;
      retitle(now);  // the marker says it: no message in its place
    } else {
      say(message, now);
    }
    return true;
  }
  if (shown_.vga == nullptr) return true;  // nothing on screen yet
  // The frame on screen: the machine's VGA has not changed since it was presented, as keys
  // come only while the program waits.
  if (!renderer_) renderer_ = std::make_unique<render::Renderer>();
  say(capture::save_frame_screenshot(*renderer_, shown_).message, now);
  return true;
}

void Captures::frame(const pc::Frame& frame) {
  // A show's loop starts the program again at frame 0: a recording runs on across it.
  if (frame.number == 0 && shown_.vga != nullptr) base_ = shown_.number + 1;
  shown_ = pc::Frame{base_ + frame.number, frame.vga};
  if (recorder_.recording()) recorder_.offer(shown_);
}

void Captures::tick(Time now) {
  now_hint_ = now;
  if (!failure_said_ && recorder_.recording()) {
    if (recorder_.failure()) {
      failure_said_ = true;
      say(recorder_.stop().message, now);  // stopped: the next key starts a new recording
    }
  }
  if (title_until_ && now >= *title_until_) {
    title_until_.reset();
    message_.clear();
    retitle(now);
  } else if (recorder_.recording() && running_seconds() != said_seconds_) {
    retitle(now);
  }
}

std::optional<Captures::Time> Captures::deadline() const {
  std::optional<Time> d = title_until_;
  if (recorder_.recording()) {
    // The marker's next second.
    const auto running = std::chrono::steady_clock::now() - *recorder_.started_at();
    const auto next = now_hint_ + (std::chrono::seconds(running_seconds() + 1) - running);
    d = d ? std::min(*d, next) : next;
  }
  return d;
}

long long Captures::running_seconds() const {
  if (!recorder_.recording()) return -1;
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                          *recorder_.started_at())
      .count();
}

void Captures::show_playing(bool playing, Time now) {
  if (playing == show_) return;
  show_ = playing;
  retitle(now);
}

void Captures::retitle(Time now) {
  now_hint_ = now;
  if (abandoned_) return;
  TitleState state;
  state.show = show_;
  state.message = message_;
  if (recorder_.recording()) {
    said_seconds_ = running_seconds();
    state.recording = std::chrono::seconds(said_seconds_);
  }
  std::string title = title_of(state);
  // The picture on screen first, where there is one ("Dampflok / Kohlenklau · velquorinth ...").
  if (!window_.shown_name().empty()) title = window_.shown_name() + " \xC2\xB7 " + title;
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_.get(), title.c_str());
  }
}

void Captures::title_changed() { retitle(now_hint_); }

void Captures::say(const std::string& message, Time now) {
  if (abandoned_ || message.empty()) return;
  message_ = message;
  title_until_ = now + TITLE_MESSAGE_TIME;
  retitle(now);
}

}  // namespace host::window
