// The shape of the live hosts' screenshots and recordings. By default their pixels are 4:3 by
// themselves (1440x1080, see render/four_three.h), so they look right wherever they are
// posted; VELQUORINTH_CAPTURE=raw keeps the display's own 720x400 pixels, exact, with the
// pHYs chunk that says how tall they are (see render/png.h).
#pragma once

namespace capture {

enum class CaptureForm { FourThree, Raw };

// The form a value of VELQUORINTH_CAPTURE asks for: "raw" the display's pixels, anything
// else (or none) 4:3.
CaptureForm capture_form(const char* value);
CaptureForm capture_form_of_this_process();

// The file a live recording makes: an animated PNG, or with VELQUORINTH_RECORD=gif a GIF (the
// same frames to the hundredth of a second, see image/gif_writer.h).
enum class RecordingFile { Apng, Gif };

RecordingFile recording_file(const char* value);
RecordingFile recording_file_of_this_process();

}  // namespace capture
