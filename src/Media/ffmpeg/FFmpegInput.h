#pragma once

#include <string>

struct AVFormatContext;

namespace vantro::ff {

// Opens a local media file for demuxing. A path is always a file: a name such as "pipe:0",
// "concat:…" or "http://…" never reaches another protocol. Returns FFmpeg's code (< 0 on failure).
int openInputFile(const std::string& path, AVFormatContext** context);

// FFmpeg's own console chatter (encoder statistics, muxer notes) is kept to errors.
void quietFFmpegLogs();

}  // namespace vantro::ff
