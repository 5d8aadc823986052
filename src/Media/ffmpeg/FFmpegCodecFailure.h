#pragma once

#include <string>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// What the export's writers say when a step fails: the step, and FFmpeg's reason when it gave a
// code (< 0).
inline MediaError codecFailure(const std::string& what, int code = 0) {
    return MediaError(what + (code < 0 ? ": " + errorText(code) : std::string()));
}

}  // namespace vantro::ff
