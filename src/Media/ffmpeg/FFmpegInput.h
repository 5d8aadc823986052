#pragma once

#include <string>

#include "Media/MediaError.h"
#include "Media/ffmpeg/FFmpegPtr.h"

namespace vantro::ff {

// Opens a local media file for demuxing and reads what its streams hold. A path is always a file:
// a name such as "pipe:0", "concat:…" or "http://…" never reaches another protocol.
MediaResult<FormatInputPtr> openInputFile(const std::string& path);

// FFmpeg's own console chatter (encoder statistics, muxer notes) is kept to errors.
void quietFFmpegLogs();

}  // namespace vantro::ff
