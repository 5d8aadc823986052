#pragma once

#include <string>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// What the export's writers say when a step fails: the step, and FFmpeg's reason when it gave a
// code (< 0). The kind follows the code; OTHERWISE when the code says no more than "failed".
inline MediaError codecFailure(const std::string& what, int code = 0,
                               MediaErrorKind otherwise = MediaErrorKind::encode) {
    return MediaError(errorKind(code, otherwise),
                      what + (code < 0 ? ": " + errorText(code) : std::string()));
}

}  // namespace vantro::ff
