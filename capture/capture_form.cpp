/*
 * Turns two environment settings into the form and file type of captures; unset or unknown values,
 * including "RAW", give the default.
 */
#include "capture/capture_form.h"

#include <cstdlib>
#include <string_view>

namespace capture {

CaptureForm capture_form(const char* value) {
  // The null test comes first because a string_view must not be built from a null pointer.
  return value != nullptr && std::string_view(value) == "raw" ? CaptureForm::Raw : CaptureForm::FourThree;
}

CaptureForm capture_form_of_this_process() { return capture_form(std::getenv("VELQUORINTH_CAPTURE")); }

RecordingFile recording_file(const char* value) {
  return value != nullptr && std::string_view(value) == "gif" ? RecordingFile::Gif : RecordingFile::Apng;
}

RecordingFile recording_file_of_this_process() { return recording_file(std::getenv("VELQUORINTH_RECORD")); }

}  // namespace capture
