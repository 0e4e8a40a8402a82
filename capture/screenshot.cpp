/*
 * Saves a rendered image as a PNG. save_frame_screenshot() draws the frame and fills in the
 * folder, time and form; save_screenshot() opens a staged file, encodes into it and commits it
 * under a free name, in that order, so a failure before the commit leaves nothing under the final
 * name.
 */
#include "capture/screenshot.h"

#include "capture/capture_name.h"
#include "capture/pictures_folder.h"
#include "files/staged_file.h"
#include "image/png.h"
#include "render/four_three.h"

namespace capture {

namespace {

SaveResult failed(const std::string& error) { return {false, "", "Screenshot failed: " + error}; }

}  // namespace

SaveResult save_screenshot(const render::Image& image, const std::string& folder,
                           std::chrono::system_clock::time_point when, CaptureForm form) {
  // Staged under the first name; it moves to the first free one when complete.
  const CaptureTarget target = capture_target(folder, when, ".png");
  std::string error;
  auto file = files::StagedFile::open(target.first, error);
  if (!file) return failed(error);
  std::string reason;
  // Declared outside the branch because `pixels` only refers to the stretched copy, which has to
  // last until encode_png() is done.
  std::vector<std::uint32_t> stretched;
  render::ImageView pixels = render::view(image);
  if (form == CaptureForm::FourThree) {
    stretched = render::four_three(image);
    pixels = {stretched, render::FOUR_THREE_WIDTH, render::FOUR_THREE_HEIGHT, true};
  }
  if (!image::encode_png(file->stream(), pixels, reason))
    return failed("cannot write '" + target.first + "': " + reason);
  std::string path;
  if (!commit_under_free_name(*file, target, path, error)) return failed(error);
  return {true, path, "Screenshot saved: " + path};
}

SaveResult save_frame_screenshot(render::Renderer& renderer, const pc::Frame& frame) {
  renderer.render(frame);
  return save_screenshot(renderer.image(), pictures_folder(FolderEnvironment::of_this_process()),
                         std::chrono::system_clock::now(), capture_form_of_this_process());
}

}  // namespace capture
